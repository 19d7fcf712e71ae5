#include "LoopbackSocket.h"

#include <stdexcept>
#include <string>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
constexpr int SEND_FLAGS = 0;
constexpr int SHUT_SEND = SD_SEND;
int CloseNative(NativeSocket s) {
    return closesocket(s);
}
#else
using NativeSocket = int;
constexpr int SEND_FLAGS = MSG_NOSIGNAL; // a failed send must return an error, not raise SIGPIPE
constexpr int SHUT_SEND = SHUT_WR;
int CloseNative(NativeSocket s) {
    return close(s);
}
#endif

NativeSocket Native(std::intptr_t handle) {
    return static_cast<NativeSocket>(handle);
}

#ifdef _WIN32
struct WinsockSession {
    WinsockSession() {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            throw std::runtime_error("WSAStartup failed");
    }
    ~WinsockSession() { WSACleanup(); }
};
#endif

void StartSockets() {
#ifdef _WIN32
    // A function-local static is built on the first call only and cleaned up at program exit; if
    // WSAStartup throws, it counts as not built and the next call tries again.
    static WinsockSession session;
#endif
}

constexpr int RECEIVE_TIMEOUT_SECONDS = 10;

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + " failed");
}

} // namespace

LoopbackSocket::LoopbackSocket(LoopbackSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID)) {}

LoopbackSocket& LoopbackSocket::operator=(LoopbackSocket&& other) noexcept {
    if (this != &other) {
        // Without the self check, Close would shut the very handle about to be taken back from
        // other.
        Close();
        handle_ = std::exchange(other.handle_, INVALID);
    }
    return *this;
}

LoopbackSocket::~LoopbackSocket() {
    Close();
}

int LoopbackSocket::Send(const void* buffer, int length, int flags) {
    const int sent =
        ::send(Native(handle_), static_cast<const char*>(buffer), length, flags | SEND_FLAGS);
    return sent < 0 ? -1 : sent;
}

int LoopbackSocket::Receive(void* buffer, int length, int flags) {
    const int got = ::recv(Native(handle_), static_cast<char*>(buffer), length, flags);
    return got < 0 ? -1 : got;
}

bool LoopbackSocket::ReceiveExactly(std::vector<uint8_t>& out, int count) {
    // Sizes the buffer up front so each Receive writes at offset have. A count of 0 returns true
    // with an empty vector, and on failure the vector keeps zeros after the bytes that did arrive.
    out.assign(count, 0);
    for (int have = 0; have < count;) {
        const int got = Receive(out.data() + have, count - have, 0);
        // 0 means the peer closed, and -1 means an error or the client's receive timeout; either
        // one ends the read.
        if (got <= 0)
            return false;
        have += got;
    }
    return true;
}

void LoopbackSocket::SendAll(const std::vector<uint8_t>& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        // Each pass sends only what remains: 8 bytes with 5 accepted leaves 3 for the next pass. A
        // send of nothing throws rather than looping forever.
        const int n = Send(bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0)
            Fail("send");
        sent += n;
    }
}

bool LoopbackSocket::WaitForEnd() {
    uint8_t byte;
    // Consumes a byte if one arrives, and then returns false. Only a receive of 0 bytes, the
    // orderly end of the stream, gives true.
    return Receive(&byte, 1, 0) == 0;
}

void LoopbackSocket::ShutdownSend() {
    ::shutdown(Native(handle_), SHUT_SEND);
}

void LoopbackSocket::Reset() {
    // SO_LINGER on with a zero timeout makes the Close that follows abort the connection with a
    // reset instead of an orderly shutdown.
    linger abort{};
    abort.l_onoff = 1;
    abort.l_linger = 0;
    ::setsockopt(Native(handle_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                 sizeof abort);
    Close();
}

void LoopbackSocket::Close() {
    // Swapping in INVALID first makes any later Close, such as the destructor's after Reset, do
    // nothing.
    if (handle_ != INVALID)
        CloseNative(Native(std::exchange(handle_, INVALID)));
}

LoopbackPair ConnectLoopbackPair() {
    StartSockets();
    auto open = [] {
        const NativeSocket s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (s == static_cast<NativeSocket>(-1))
            Fail("socket");
        return LoopbackSocket(static_cast<std::intptr_t>(s));
    };

    // Bound to 127.0.0.1 only: nothing of this test leaves the machine.
    LoopbackSocket listener = open();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname then writes the chosen port back
    // into address for connect.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(Native(listener.handle_), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(Native(listener.handle_), 1) != 0 ||
        ::getsockname(Native(listener.handle_), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        Fail("listen on loopback");

    LoopbackPair pair;
    pair.client = open();
    // A blocking connect can finish before accept, because the system completes the handshake into
    // the listen backlog of one. The listener itself closes when it goes out of scope at return.
    if (::connect(Native(pair.client.handle_), reinterpret_cast<sockaddr*>(&address), size) != 0)
        Fail("connect to loopback");
    const NativeSocket accepted = ::accept(Native(listener.handle_), nullptr, nullptr);
    if (accepted == static_cast<NativeSocket>(-1))
        Fail("accept");
    pair.peer = LoopbackSocket(static_cast<std::intptr_t>(accepted));

    // The board's chunks must leave as written, so a split reply stays split.
    const int noDelay = 1;
    ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                 sizeof noDelay);
#ifdef _WIN32
    // Winsock takes this timeout in milliseconds as a DWORD, so 10 * 1000 = 10000.
    const DWORD timeout = RECEIVE_TIMEOUT_SECONDS * 1000;
#else
    const timeval timeout{RECEIVE_TIMEOUT_SECONDS, 0};
#endif
    ::setsockopt(Native(pair.client.handle_), SOL_SOCKET, SO_RCVTIMEO,
                 reinterpret_cast<const char*>(&timeout), sizeof timeout);
    return pair;
}
