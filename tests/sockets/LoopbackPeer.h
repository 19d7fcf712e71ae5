#pragma once

// The far end of the sockets under test: plain Winsock on 127.0.0.1, ephemeral ports.

#include "platform/Socket.h"

#include <cstdint>
#include <functional>
#include <vector>

using Bytes = std::vector<uint8_t>;

// One accepted connection.
class PeerConnection {
public:
    explicit PeerConnection(SOCKET socket = INVALID_SOCKET) : m_socket(socket) {}
    PeerConnection(PeerConnection&& other) noexcept;
    PeerConnection& operator=(PeerConnection&& other) noexcept;
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;
    ~PeerConnection() { Close(); }

    bool IsValid() const { return m_socket != INVALID_SOCKET; }
    bool SendAll(const Bytes& bytes);
    // Reads until `count` bytes or the time-out, the peer's close or an error.
    Bytes ReceiveUpTo(size_t count, DWORD timeoutMs);
    // True once the other side has closed (a read returns 0 or fails) within the time-out.
    bool WaitForClose(DWORD timeoutMs);
    // True once bytes (or the other side's close) are waiting to be read.
    bool WaitReadable(DWORD timeoutMs) const;
    // Aborts the connection. Make sure bytes are left unread first: closing over them makes every
    // TCP stack send a reset, whatever it does with a zero linger time.
    void Reset();
    void Close();

private:
    SOCKET m_socket;
};

class LoopbackListener {
public:
    LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener();

    UINT Port() const { return m_port; }
    // Invalid when nothing connects within the time-out.
    PeerConnection Accept(DWORD timeoutMs);

private:
    SOCKET m_socket = INVALID_SOCKET;
    UINT m_port = 0;
};

// A loopback port that nothing listens on: connecting to it is refused.
UINT RefusingLoopbackPort();

// Runs the calling thread's message loop until `done` or the time-out; returns `done()`. Stops
// right after the message that made `done` true, leaving later ones queued.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs);

// Runs the calling thread's message loop for the whole period.
void PumpMessagesFor(DWORD milliseconds);
