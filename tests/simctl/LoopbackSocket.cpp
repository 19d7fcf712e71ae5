/*
 * Provides TCP sockets limited to loopback addresses on both Winsock and POSIX, keeping platform
 * differences in small helpers and storing the native handle as an integer. Every socket is
 * switched to non-blocking mode, and each connect, accept, send and receive first waits in select
 * with a time-out, so no call blocks longer than the caller allows. LoopbackStream wraps a socket
 * in int-returning Send and Receive calls that turn errors and time-outs into -1.
 * ConnectLoopbackPair joins two streams through a listener on an ephemeral port.
 */
#include "LoopbackSocket.h"

#include <cstring>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
const NativeSocket kNativeInvalid = INVALID_SOCKET;
constexpr int kSendFlags = 0;
constexpr int kShutSend = SD_SEND;
int LastError() {
    return WSAGetLastError();
}
bool ConnectPending(int error) {
    return error == WSAEWOULDBLOCK;
}
bool WouldBlock(int error) {
    return error == WSAEWOULDBLOCK;
}
bool IsReset(int error) {
    return error == WSAECONNRESET || error == WSAECONNABORTED;
}
void CloseNative(NativeSocket s) {
    closesocket(s);
}
void SetNonBlocking(NativeSocket s) {
    u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
}

// Winsock is started once for the process and stays up until it ends.
void EnsureSocketLibrary() {
    struct Session {
        Session() {
            WSADATA data;
            // If this throws, the static stays uninitialized and the next call tries WSAStartup
            // again.
            if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
                throw SimControlError("WSAStartup failed");
        }
        ~Session() { WSACleanup(); }
    };
    // A function-local static is built on the first call, only once even with several threads, and
    // destroyed at process exit, which runs WSACleanup.
    static Session session;
}
#else
using NativeSocket = int;
const NativeSocket kNativeInvalid = -1;
constexpr int kSendFlags = MSG_NOSIGNAL; // a send to a closed peer fails; it raises no SIGPIPE
constexpr int kShutSend = SHUT_WR;
int LastError() {
    return errno;
}
bool ConnectPending(int error) {
    return error == EINPROGRESS;
}
bool WouldBlock(int error) {
    // EINTR is grouped with would-block, so an interrupted call is retried in SendAll and reported
    // as a time-out in Receive.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}
bool IsReset(int error) {
    return error == ECONNRESET;
}
void CloseNative(NativeSocket s) {
    ::close(s);
}
void SetNonBlocking(NativeSocket s) {
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
}
void EnsureSocketLibrary() {}
#endif

// Handles travel as std::uintptr_t so the header needs no platform types; this restores the native
// type.
NativeSocket Native(std::uintptr_t handle) {
    return static_cast<NativeSocket>(handle);
}

std::string ErrorText(const std::string& what, int error) {
    return what + " (error " + std::to_string(error) + ")";
}

sockaddr_in LoopbackAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in socketAddress;
    std::memset(&socketAddress, 0, sizeof socketAddress);
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr.s_addr = htonl(address);
    socketAddress.sin_port = htons(port);
    return socketAddress;
}

void SetNoDelay(NativeSocket s) {
    int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

NativeSocket NewSocket() {
    EnsureSocketLibrary();
    NativeSocket s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == kNativeInvalid)
        throw SimControlError(ErrorText("cannot create a socket", LastError()));
    return s;
}

} // namespace

const LoopbackSocket::Handle LoopbackSocket::kInvalid = static_cast<Handle>(kNativeInvalid);

bool IsLoopbackAddress(const std::string& host, std::uint32_t* address) {
    std::uint32_t value = 0;
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
        const std::size_t start = i;
        unsigned part = 0;
        // The three-digit cap makes "1270.0.0.1" fail, because after "127" the next character must
        // be a dot.
        while (i < host.size() && host[i] >= '0' && host[i] <= '9' && i - start < 3)
            part = part * 10 + static_cast<unsigned>(host[i++] - '0');
        if (i == start || part > 255)
            return false;
        value = value << 8 | part;
        // A dot is required after the first three parts only.
        if (++parts < 4 && (i >= host.size() || host[i++] != '.'))
            return false;
    }
    if (i != host.size() || (value >> 24) != 127)
        return false;
    if (address != nullptr)
        *address = value;
    return true;
}

LoopbackSocket LoopbackSocket::Connect(const std::string& host, std::uint16_t port, int timeoutMs) {
    std::uint32_t address = 0;
    if (!IsLoopbackAddress(host, &address))
        throw SimControlError("refusing to connect to '" + host + "': loopback addresses only");
    // From here the LoopbackSocket owns the handle, so every throw below closes it.
    LoopbackSocket socket(static_cast<Handle>(NewSocket()));
    SetNonBlocking(Native(socket.m_handle));
    const sockaddr_in target = LoopbackAddress(address, port);
    const std::string where = host + ":" + std::to_string(port);
    // A non-blocking connect usually reports pending; it can also succeed at once on loopback,
    // which skips the wait.
    if (::connect(Native(socket.m_handle), reinterpret_cast<const sockaddr*>(&target),
                  sizeof target) != 0) {
        const int error = LastError();
        if (!ConnectPending(error))
            throw SimControlError(ErrorText("cannot connect to " + where, error));
        // Writable means the handshake has ended in success or failure; SO_ERROR then gives the
        // deferred result.
        if (!socket.WaitFor(true, timeoutMs))
            throw SimControlError("timed out connecting to " + where);
        int result = 0;
        socklen_t length = sizeof result;
        ::getsockopt(Native(socket.m_handle), SOL_SOCKET, SO_ERROR,
                     reinterpret_cast<char*>(&result), &length);
        if (result != 0)
            throw SimControlError(ErrorText("cannot connect to " + where, result));
    }
    // Disabling Nagle's algorithm sends each small write at once instead of holding it back for
    // more data.
    SetNoDelay(Native(socket.m_handle));
    return socket;
}

LoopbackSocket LoopbackSocket::Listen(std::uint16_t port) {
    LoopbackSocket socket(static_cast<Handle>(NewSocket()));
    const sockaddr_in local = LoopbackAddress(0x7F000001, port);
    if (::bind(Native(socket.m_handle), reinterpret_cast<const sockaddr*>(&local), sizeof local) !=
            0 ||
        ::listen(Native(socket.m_handle), 8) != 0)
        throw SimControlError(ErrorText("cannot listen on loopback", LastError()));
    // Made non-blocking so that an accept issued after select reports readiness does not wait.
    SetNonBlocking(Native(socket.m_handle));
    return socket;
}

LoopbackSocket::LoopbackSocket(LoopbackSocket&& other) noexcept : m_handle(other.m_handle) {
    // The source no longer owns the handle, so its destructor closes nothing.
    other.m_handle = kInvalid;
}

LoopbackSocket& LoopbackSocket::operator=(LoopbackSocket&& other) noexcept {
    // The self-check keeps move-assignment from closing the handle it is about to keep.
    if (this != &other) {
        Close();
        m_handle = other.m_handle;
        other.m_handle = kInvalid;
    }
    return *this;
}

LoopbackSocket::~LoopbackSocket() {
    Close();
}

void LoopbackSocket::Close() {
    if (m_handle != kInvalid)
        CloseNative(Native(m_handle));
    m_handle = kInvalid;
}

LoopbackSocket LoopbackSocket::Accept(int timeoutMs) {
    if (!WaitFor(false, timeoutMs))
        throw SimControlError("timed out waiting for a connection");
    NativeSocket accepted = ::accept(Native(m_handle), nullptr, nullptr);
    if (accepted == kNativeInvalid)
        throw SimControlError(ErrorText("accept failed", LastError()));
    // Both options are set on the accepted socket itself instead of relying on inheritance from
    // the listener.
    SetNonBlocking(accepted);
    SetNoDelay(accepted);
    return LoopbackSocket(static_cast<Handle>(accepted));
}

std::uint16_t LoopbackSocket::LocalPort() const {
    sockaddr_in local;
    socklen_t length = sizeof local;
    if (::getsockname(Native(m_handle), reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

bool LoopbackSocket::WaitFor(bool write, int timeoutMs) const {
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(Native(m_handle), &ready);
    // Winsock reports a failed non-blocking connect in the exception set, not as writable.
    FD_SET(Native(m_handle), &failed);
    timeval timeout;
    // A timeout of 2500 ms becomes 2 s and 500000 µs.
    timeout.tv_sec = timeoutMs / 1000;
    timeout.tv_usec = (timeoutMs % 1000) * 1000;
    // The descriptor plus one bounds the sets on POSIX, and Winsock ignores it. A listening socket
    // waited on for reading becomes ready when a connection is pending.
    const int count = ::select(static_cast<int>(Native(m_handle)) + 1, write ? nullptr : &ready,
                               write ? &ready : nullptr, &failed, &timeout);
    // True for readiness or a signalled exception; false for a time-out or a select failure.
    return count > 0;
}

void LoopbackSocket::SendAll(const void* data, std::size_t size, int timeoutMs) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // The wait comes before each send, so every chunk gets its own full timeoutMs rather than
        // one budget for the whole buffer.
        if (!WaitFor(true, timeoutMs))
            throw SimControlError("timed out sending");
        const auto sent = ::send(Native(m_handle), bytes, static_cast<int>(size), kSendFlags);
        if (sent < 0) {
            const int error = LastError();
            if (WouldBlock(error))
                continue;
            throw SimControlError(ErrorText("send failed", error));
        }
        // A partial send advances the pointer, and the loop sends the rest.
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

LoopbackSocket::Received LoopbackSocket::Receive(void* data, std::size_t size, int timeoutMs) {
    if (!WaitFor(false, timeoutMs))
        return {Status::TimedOut, 0};
    const auto received =
        ::recv(Native(m_handle), static_cast<char*>(data), static_cast<int>(size), 0);
    if (received > 0)
        return {Status::Data, static_cast<std::size_t>(received)};
    if (received == 0)
        return {Status::Closed, 0};
    const int error = LastError();
    // Readiness without data, or an interrupted call, is reported as a time-out rather than an
    // error.
    if (WouldBlock(error))
        return {Status::TimedOut, 0};
    if (IsReset(error))
        return {Status::Reset, 0};
    throw SimControlError(ErrorText("receive failed", error));
}

void LoopbackSocket::ShutdownSend() {
    ::shutdown(Native(m_handle), kShutSend);
}

void LoopbackSocket::Reset() {
    // Linger on with a zero time turns the close below into a reset that discards unsent data.
    linger abort{};
    abort.l_onoff = 1;
    abort.l_linger = 0;
    ::setsockopt(Native(m_handle), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
                 sizeof abort);
    Close();
}

// Any SimControlError, including a time-out, becomes -1 as the stream convention requires.
int LoopbackStream::Send(const void* buffer, int length, int /*flags*/) {
    try {
        m_socket.SendAll(buffer, static_cast<std::size_t>(length), kTimeoutMs);
        return length;
    } catch (const SimControlError&) {
        return -1;
    }
}

int LoopbackStream::Receive(void* buffer, int length, int /*flags*/) {
    try {
        const LoopbackSocket::Received received =
            m_socket.Receive(buffer, static_cast<std::size_t>(length), kTimeoutMs);
        switch (received.status) {
        case LoopbackSocket::Status::Data:
            return static_cast<int>(received.count);
        case LoopbackSocket::Status::Closed:
            return 0;
        case LoopbackSocket::Status::Reset:
        case LoopbackSocket::Status::TimedOut:
            // A reset, a time-out and a thrown error all end as -1, so callers cannot tell them
            // apart.
            break;
        }
    } catch (const SimControlError&) {
    }
    return -1;
}

bool LoopbackStream::ReceiveExactly(std::vector<std::uint8_t>& out, int count) {
    // The vector is sized first and filled in place; a count of 0 returns true with an empty
    // vector. Each Receive gets its own kTimeoutMs, so the total wait can exceed it.
    out.assign(static_cast<std::size_t>(count), 0);
    for (int have = 0; have < count;) {
        const int got = Receive(out.data() + have, count - have, 0);
        if (got <= 0)
            return false;
        have += got;
    }
    return true;
}

void LoopbackStream::SendAll(const std::vector<std::uint8_t>& bytes) {
    m_socket.SendAll(bytes.data(), bytes.size(), kTimeoutMs);
}

bool LoopbackStream::WaitForEnd() {
    std::uint8_t byte;
    // Any byte that arrives instead is consumed, and the result is false.
    return Receive(&byte, 1, 0) == 0;
}

LoopbackPair ConnectLoopbackPair() {
    LoopbackSocket listener = LoopbackSocket::Listen();
    // Connect completes before Accept because the system finishes the handshake into the listen
    // backlog.
    LoopbackSocket client =
        LoopbackSocket::Connect("127.0.0.1", listener.LocalPort(), LoopbackStream::kTimeoutMs);
    LoopbackSocket peer = listener.Accept(LoopbackStream::kTimeoutMs);
    // The listener closes on return, while the two connected sockets stay open.
    return {LoopbackStream(std::move(client)), LoopbackStream(std::move(peer))};
}
