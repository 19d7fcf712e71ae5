#include "LoopbackPeer.h"

#include <algorithm>
#include <utility>

namespace {

bool SocketReadable(SOCKET socket, DWORD timeoutMs) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // Splits milliseconds into seconds and microseconds, e.g. 1500 becomes {1, 500000}.
    timeval timeout{static_cast<long>(timeoutMs / 1000),
                    static_cast<long>(timeoutMs % 1000 * 1000)};
    // Winsock ignores the first argument of select; the result is 1 only when the socket is
    // readable, while 0 (time-out) and SOCKET_ERROR both give false.
    return select(0, &readable, nullptr, nullptr, &timeout) == 1;
}

sockaddr_in LoopbackAddress(UINT port) {
    // Port 0 asks the system to pick a free ephemeral port at bind time.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

UINT BoundPort(SOCKET socket) {
    sockaddr_in bound{};
    int length = sizeof bound;
    // Reads back the port that bind actually chose; if the call fails, the zeroed address yields
    // 0.
    getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.sin_port);
}

} // namespace

// The moved-from object is left invalid so its destructor does not close the socket now owned
// here.
PeerConnection::PeerConnection(PeerConnection&& other) noexcept
    : m_socket(std::exchange(other.m_socket, INVALID_SOCKET)) {}

PeerConnection& PeerConnection::operator=(PeerConnection&& other) noexcept {
    if (this != &other) {
        // Releases the socket this object held before taking over the other one.
        Close();
        m_socket = std::exchange(other.m_socket, INVALID_SOCKET);
    }
    return *this;
}

bool PeerConnection::SendAll(const Bytes& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may accept fewer bytes than asked, so the loop resends the remainder from the
        // current offset.
        const int result = send(m_socket, reinterpret_cast<const char*>(bytes.data()) + sent,
                                static_cast<int>(bytes.size() - sent), 0);
        if (result == SOCKET_ERROR) {
            return false;
        }
        sent += static_cast<size_t>(result);
    }
    return true;
}

Bytes PeerConnection::ReceiveUpTo(size_t count, DWORD timeoutMs) {
    Bytes received;
    const DWORD start = GetTickCount();
    while (received.size() < count) {
        const DWORD elapsed = GetTickCount() - start;
        // Each pass waits only for the time still left, so the whole call stays within timeoutMs.
        if (elapsed >= timeoutMs || !SocketReadable(m_socket, timeoutMs - elapsed)) {
            break;
        }
        char chunk[4096];
        // Never asks for more than is still missing, so bytes beyond count stay queued for a later
        // read.
        const int want = static_cast<int>(std::min(count - received.size(), sizeof chunk));
        const int result = recv(m_socket, chunk, want, 0);
        // 0 means the peer closed and a negative value an error; either way the bytes received so
        // far are returned.
        if (result <= 0) {
            break;
        }
        received.insert(received.end(), chunk, chunk + result);
    }
    return received;
}

bool PeerConnection::WaitForClose(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs || !SocketReadable(m_socket, timeoutMs - elapsed)) {
            return false;
        }
        char chunk[256];
        // Any data read here is discarded; only a read returning 0 or failing counts as the close.
        if (recv(m_socket, chunk, sizeof chunk, 0) <= 0) {
            return true;
        }
    }
}

bool PeerConnection::WaitReadable(DWORD timeoutMs) const {
    return SocketReadable(m_socket, timeoutMs);
}

void PeerConnection::Reset() {
    if (m_socket == INVALID_SOCKET) {
        return;
    }
    // A linger that is on with zero time makes closesocket abort the connection instead of
    // shutting it down gracefully.
    linger abortive{1, 0};
    setsockopt(m_socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
               sizeof abortive);
    Close();
}

void PeerConnection::Close() {
    if (m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
}

LoopbackListener::LoopbackListener() {
    m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in address = LoopbackAddress(0);
    if (m_socket != INVALID_SOCKET &&
        bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        listen(m_socket, SOMAXCONN) == 0) {
        // m_port stays 0 if any step failed, which the tests check before use.
        m_port = BoundPort(m_socket);
    }
}

LoopbackListener::~LoopbackListener() {
    if (m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
    }
}

PeerConnection LoopbackListener::Accept(DWORD timeoutMs) {
    // Waiting for readability first means accept below does not block; a time-out yields an
    // invalid connection.
    if (!SocketReadable(m_socket, timeoutMs)) {
        return PeerConnection();
    }
    return PeerConnection(accept(m_socket, nullptr, nullptr));
}

UINT RefusingLoopbackPort() {
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in address = LoopbackAddress(0);
    bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const UINT port = BoundPort(probe);
    closesocket(probe); // bound but never listening, and now free again
    return port;
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) {
            return false;
        }
        // Wakes on any queued input or after at most 20 ms, so done is rechecked regularly even
        // when its state changes without a message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(timeoutMs - elapsed, 20),
                                  QS_ALLINPUT);
        // One message at a time, so the caller sees the state right after the awaited one.
        MSG message;
        while (!done() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

void PumpMessagesFor(DWORD milliseconds) {
    PumpMessagesUntil([] { return false; }, milliseconds);
}
