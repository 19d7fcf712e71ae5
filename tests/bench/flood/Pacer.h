#pragma once

#include "LoopbackSocket.h"

#include <cstdint>
#include <string>

namespace bench {

// Sends status frames to every open sixteen-relay connection through the simulator's control
// port (inject16), one frame per command, so the simulator writes each frame on its own. The
// commands are pipelined: the pacer does not wait for one answer before the next command.
class Pacer {
public:
    explicit Pacer(const std::string& host = "127.0.0.1", std::uint16_t port = 3999);

    // A status frame showing `mask` (bit k is relay k+1), now.
    void Inject(std::uint16_t mask);
    // The masks 0 to count-1, frame i due at i/rate seconds after the call; returns when all are
    // sent.
    void Flood(int rate, int count);
    // Waits until every command has been answered; throws if one failed or reached no connection.
    void Drain();

private:
    void Send(const std::string& commands, int count);
    void ReadReplies(int timeoutMs);

    LoopbackSocket m_socket;
    std::string m_input;
    int m_outstanding = 0;
};

// The command that injects the status frame for `mask`, ending in a newline.
std::string InjectCommand(std::uint16_t mask);

} // namespace bench
