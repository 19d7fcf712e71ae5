#pragma once

#include "Bytes.h"
#include "Options.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace sim {

// Owns one file descriptor; move-only.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release();
    void Close();

private:
    int m_fd = -1;
};

// A non-blocking listening TCP socket on `endpoint`; throws std::runtime_error on failure.
Fd Listen(const Endpoint& endpoint);
// The port a bound socket actually has (useful after asking for port 0).
std::uint16_t BoundPort(const Fd& socket);
// Accepts one pending connection as a non-blocking socket, or returns an invalid Fd.
Fd AcceptConnection(const Fd& listener);
// Closes with a reset (RST) rather than an orderly shutdown.
void ResetAndClose(Fd& socket);

} // namespace sim
