/*
 * Thin wrappers over the POSIX socket calls the simulator uses. Fd owns one descriptor and closes
 * it on destruction or move-assignment. Listen builds a non-blocking, close-on-exec IPv4 listener
 * and turns any failure into std::runtime_error with the endpoint and errno text. BoundPort reads
 * back the port the kernel chose. AcceptConnection takes one pending client, and ResetAndClose
 * ends a connection abortively.
 */
#include "Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

// The message reads as what, then the endpoint, then the text of the current errno, so it must run
// right after the failing call.
[[noreturn]] void Fail(const std::string& what, const Endpoint& endpoint) {
    throw std::runtime_error(what + " " + endpoint.ToString() + ": " + std::strerror(errno));
}

} // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    // Without the self check, a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        Close();
        m_fd = other.Release();
    }
    return *this;
}

// After Release this object holds -1, so its destructor no longer closes the returned descriptor.
int Fd::Release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

void Fd::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting to -1 makes a second Close, or the destructor after Close, do nothing.
    m_fd = -1;
}

Fd Listen(const Endpoint& endpoint) {
    // On failure ::socket returns -1, which gives an invalid Fd. Any later throw closes the socket
    // through Fd's destructor.
    Fd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.Valid())
        Fail("cannot create a socket for", endpoint);
    // Lets a listener come back on its port at once after "refuse", despite TIME_WAIT leftovers.
    int on = 1;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Endpoint keeps address and port in host order; both are converted to network order here.
    address.sin_addr.s_addr = htonl(endpoint.address);
    address.sin_port = htons(endpoint.port);
    if (::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        Fail("cannot bind", endpoint);
    if (::listen(socket.Get(), SOMAXCONN) != 0)
        Fail("cannot listen on", endpoint);
    return socket;
}

// Returns 0 when getsockname fails, the same value as asking for any port.
std::uint16_t BoundPort(const Fd& socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

Fd AcceptConnection(const Fd& listener) {
    // On a non-blocking listener with nothing pending, accept4 fails and the result is an invalid
    // Fd; callers check Valid to stop accepting.
    Fd connection(::accept4(listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (connection.Valid()) {
        // Frames are tiny and each should leave as soon as it is written.
        int on = 1;
        ::setsockopt(connection.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return connection;
}

void ResetAndClose(Fd& socket) {
    // Linger on with a zero timeout makes close discard unsent data and send a reset instead of a
    // FIN.
    linger option{};
    option.l_onoff = 1;
    option.l_linger = 0;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_LINGER, &option, sizeof option);
    socket.Close();
}

} // namespace sim
