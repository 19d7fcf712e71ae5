#pragma once

#include "LoopbackSocket.h"

#include <cstdint>
#include <string>
#include <vector>

// Client of the simulator's control port: one text command per line, answered by reply lines
// and a closing ".". Every call waits at most the time-out given at construction and throws
// SimControlError on a socket failure, a time-out or an "error: ..." reply.
class SimControl {
public:
    struct Connections {
        int accepted; // since the last reset
        int open;
    };

    explicit SimControl(const std::string& host = "127.0.0.1", std::uint16_t port = 3999,
                        int timeoutMs = 5000);

    // Sends one command and returns its reply lines, without the closing ".".
    std::vector<std::string> Command(const std::string& line);

    void Reset() { Command("reset"); }
    void Fault16(const std::string& spec) { Command("fault16 " + spec); }
    void Fault8(const std::string& spec) { Command("fault8 " + spec); }
    std::vector<std::string> Log16() { return Command("log16"); }
    std::vector<std::string> Log8() { return Command("log8"); }
    // Relay states as hex: "0001" is relay 1 of sixteen on, "80" relay 8 of eight.
    std::string State16() { return SingleLine("state16"); }
    std::string State8() { return SingleLine("state8"); }
    void Set16(const std::string& maskHex) { Command("set16 " + maskHex); }
    void Set8(const std::string& maskHex) { Command("set8 " + maskHex); }
    // Writes raw bytes to every open sixteen-relay connection; returns how many got them.
    int Inject16(const std::string& hex);
    // The next eight-relay command is answered with these raw bytes instead.
    void Reply8(const std::string& hex) { Command("reply8 " + hex); }
    Connections Conns16() { return ParseConnections(SingleLine("conns16")); }
    Connections Conns8() { return ParseConnections(SingleLine("conns8")); }
    // The mask of the last flood frame sent since the reset, or "none".
    std::string LastFlood16() { return SingleLine("lastflood16"); }
    // Ends the simulator.
    void Quit() { Command("quit"); }

    // Polls the board's log until it holds `line` (compared ignoring case, e.g.
    // "rx 58 01 12 00 00 00 05 70"); false when `timeoutMs` passes first.
    bool WaitForLog16(const std::string& line, int timeoutMs) {
        return WaitForLog("log16", line, timeoutMs);
    }
    bool WaitForLog8(const std::string& line, int timeoutMs) {
        return WaitForLog("log8", line, timeoutMs);
    }

private:
    std::string SingleLine(const std::string& command);
    static Connections ParseConnections(const std::string& line);
    bool WaitForLog(const std::string& command, const std::string& line, int timeoutMs);
    std::string ReadLine();

    LoopbackSocket m_socket;
    int m_timeoutMs;
    std::string m_input;
};
