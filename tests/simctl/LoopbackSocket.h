#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// Raised for failures of the control client and its sockets: refused or timed-out connects,
// socket errors, non-loopback addresses, error replies of the simulator.
class SimControlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A TCP socket restricted to loopback (127.0.0.0/8), with a time-out on every wait. POSIX
// sockets natively, Winsock under Windows. Move-only; closes on destruction.
class LoopbackSocket {
public:
    enum class Status { Data, Closed, Reset, TimedOut };
    struct Received {
        Status status;
        std::size_t count; // bytes stored, for Data
    };

    // Connects to `host` (numeric 127.x.x.x); throws SimControlError on refusal or time-out.
    static LoopbackSocket Connect(const std::string& host, std::uint16_t port, int timeoutMs);
    // Listens on 127.0.0.1:`port` (0: any free port), for tests that play a peer.
    static LoopbackSocket Listen(std::uint16_t port = 0);

    LoopbackSocket(LoopbackSocket&& other) noexcept;
    LoopbackSocket& operator=(LoopbackSocket&& other) noexcept;
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket();

    // Accepts one connection on a listening socket; throws on time-out.
    LoopbackSocket Accept(int timeoutMs);
    std::uint16_t LocalPort() const;
    // Sends every byte or throws.
    void SendAll(const void* data, std::size_t size, int timeoutMs);
    void SendAll(const std::string& text, int timeoutMs) {
        SendAll(text.data(), text.size(), timeoutMs);
    }
    // Waits up to `timeoutMs` for at least one byte, then stores up to `size` bytes.
    Received Receive(void* data, std::size_t size, int timeoutMs);
    void Close();

private:
    using Handle = std::uintptr_t; // SOCKET under Windows, the descriptor elsewhere
    static const Handle kInvalid;
    explicit LoopbackSocket(Handle handle) : m_handle(handle) {}
    bool WaitFor(bool write, int timeoutMs) const;

    Handle m_handle;
};

// Parses a numeric IPv4 address and accepts it only if it is a loopback address.
bool IsLoopbackAddress(const std::string& host, std::uint32_t* address = nullptr);
