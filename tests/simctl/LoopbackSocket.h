#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

    // Accepts one connection on a listening socket; throws on time-out. What the accepted
    // socket sends leaves as written (no coalescing), so a peer that writes in pieces is read in
    // pieces.
    LoopbackSocket Accept(int timeoutMs);
    std::uint16_t LocalPort() const;
    // Sends every byte or throws.
    void SendAll(const void* data, std::size_t size, int timeoutMs);
    void SendAll(const std::string& text, int timeoutMs) {
        SendAll(text.data(), text.size(), timeoutMs);
    }
    // Waits up to `timeoutMs` for at least one byte, then stores up to `size` bytes.
    Received Receive(void* data, std::size_t size, int timeoutMs);
    // Ends the sending side: the peer reads the end of the stream, and every later send fails.
    void ShutdownSend();
    // Closes with a reset instead of an orderly close, so the peer's next receive fails.
    void Reset();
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

// A loopback socket seen as a blocking stream, for code that takes one with
//   int Send(const void*, int, int) and int Receive(void*, int, int),
// returning a byte count, 0 when the peer closed, -1 on failure (flags are not used). Every wait
// ends after kTimeoutMs, so a peer that never answers fails a test instead of hanging it.
class LoopbackStream {
public:
    static constexpr int kTimeoutMs = 10000;

    explicit LoopbackStream(LoopbackSocket socket) : m_socket(std::move(socket)) {}

    // Sends every byte: `length`, or -1 if the socket failed first.
    int Send(const void* buffer, int length, int flags);
    // Whatever has arrived, up to `length` bytes, once at least one has.
    int Receive(void* buffer, int length, int flags);

    // Reads exactly `count` bytes; false if the stream ends or fails first.
    bool ReceiveExactly(std::vector<std::uint8_t>& out, int count);
    // Sends every byte or throws SimControlError.
    void SendAll(const std::vector<std::uint8_t>& bytes);
    // True once the peer has closed its sending side and nothing is left to read.
    bool WaitForEnd();
    void ShutdownSend() { m_socket.ShutdownSend(); }
    void Reset() { m_socket.Reset(); }
    void Close() { m_socket.Close(); }

private:
    LoopbackSocket m_socket;
};

struct LoopbackPair {
    LoopbackStream client; // the side the code under test runs on
    LoopbackStream peer;   // the side a scripted peer runs on
};

// A connected pair on 127.0.0.1 over an ephemeral port.
LoopbackPair ConnectLoopbackPair();
