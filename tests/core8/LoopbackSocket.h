#pragma once

#include <cstdint>
#include <vector>

struct LoopbackPair;

// A blocking TCP socket for tests, POSIX or Winsock. It offers the Send/Receive pair that
// ExchangeRelayFrame expects, with the same results: a count, 0 when the peer closed, -1 on error.
class LoopbackSocket {
public:
    LoopbackSocket() = default;
    explicit LoopbackSocket(std::intptr_t handle) : handle_(handle) {}
    LoopbackSocket(LoopbackSocket&& other) noexcept;
    LoopbackSocket& operator=(LoopbackSocket&& other) noexcept;
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket();

    int Send(const void* buffer, int length, int flags);
    int Receive(void* buffer, int length, int flags);

    // Reads exactly `count` bytes; false if the stream ends or fails first.
    bool ReceiveExactly(std::vector<uint8_t>& out, int count);
    void SendAll(const std::vector<uint8_t>& bytes);
    // True once the peer has closed its sending side and nothing is left to read.
    bool WaitForEnd();
    void ShutdownSend();
    // Closes with a reset instead of an orderly close, so the peer's next receive fails.
    void Reset();
    void Close();

private:
    friend LoopbackPair ConnectLoopbackPair();
    static constexpr std::intptr_t INVALID = -1;
    std::intptr_t handle_ = INVALID;
};

struct LoopbackPair {
    LoopbackSocket client; // the side the exchange runs on
    LoopbackSocket peer;   // the side the scripted board runs on
};

// A connected pair on 127.0.0.1 over an ephemeral port. The client's receives time out after a
// few seconds, so a faulty exchange fails the test instead of hanging it.
LoopbackPair ConnectLoopbackPair();
