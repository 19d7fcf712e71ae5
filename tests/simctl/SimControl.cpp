/*
 * Speaks a line-based text protocol with the simulator over a loopback connection. Command sends
 * one line and collects reply lines up to a line holding only ".". If the first reply line starts
 * with "error:", it throws a SimControlError instead. ReadLine keeps unused received bytes in
 * m_input between calls, so data after a newline waits for the next line instead of being lost.
 * SingleLine, Inject16, ParseConnections and WaitForLog build on these calls.
 */
#include "SimControl.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast to unsigned char keeps bytes above 127 within the range std::toupper accepts.
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

SimControl::SimControl(const std::string& host, std::uint16_t port, int timeoutMs)
    : m_socket(LoopbackSocket::Connect(host, port, timeoutMs)), m_timeoutMs(timeoutMs) {}

std::vector<std::string> SimControl::Command(const std::string& line) {
    // An embedded line break would send two commands, and their replies would be read as one.
    if (line.find_first_of("\r\n") != std::string::npos)
        throw SimControlError("a control command is one line");
    m_socket.SendAll(line + "\n", m_timeoutMs);
    std::vector<std::string> reply;
    for (std::string replyLine = ReadLine(); replyLine != "."; replyLine = ReadLine())
        reply.push_back(replyLine);
    if (!reply.empty() && reply.front().rfind("error:", 0) == 0)
        throw SimControlError("simulator: '" + line + "': " + reply.front());
    return reply;
}

std::string SimControl::ReadLine() {
    // The deadline covers one line, so a long reply may take several times m_timeoutMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs);
    for (;;) {
        const std::size_t end = m_input.find('\n');
        if (end != std::string::npos) {
            std::string line = m_input.substr(0, end);
            m_input.erase(0, end + 1);
            // Stripping a trailing carriage return lets CRLF replies compare equal to LF ones.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        char buffer[4096];
        const LoopbackSocket::Received received = m_socket.Receive(
            buffer, sizeof buffer, static_cast<int>(std::max<long long>(0, left.count())));
        switch (received.status) {
        case LoopbackSocket::Status::Data:
            m_input.append(buffer, received.count);
            break;
        case LoopbackSocket::Status::TimedOut:
            // A time-out reported before the deadline, such as an interrupted wait, just loops
            // again.
            if (std::chrono::steady_clock::now() >= deadline)
                throw SimControlError("timed out waiting for the simulator's reply");
            break;
        case LoopbackSocket::Status::Closed:
        case LoopbackSocket::Status::Reset:
            throw SimControlError("the simulator closed the control connection");
        }
    }
}

std::string SimControl::SingleLine(const std::string& command) {
    const std::vector<std::string> reply = Command(command);
    if (reply.size() != 1)
        throw SimControlError("'" + command + "': expected one reply line, got " +
                              std::to_string(reply.size()));
    return reply.front();
}

int SimControl::Inject16(const std::string& hex) {
    const std::string count = SingleLine("inject16 " + hex);
    try {
        // std::stoi takes the leading digits and ignores the rest, so "12x" gives 12; a reply
        // without leading digits throws and is reported below.
        return std::stoi(count);
    } catch (const std::exception&) {
        throw SimControlError("inject16: unexpected reply '" + count + "'");
    }
}

SimControl::Connections SimControl::ParseConnections(const std::string& line) {
    Connections connections{};
    std::size_t used = 0;
    try {
        // For "3 1", the first stoi reads 3 and sets used to 1; the second skips the leading blank
        // and reads 1. Text after the second number is ignored.
        connections.accepted = std::stoi(line, &used);
        connections.open = std::stoi(line.substr(used));
    } catch (const std::exception&) {
        throw SimControlError("unexpected connection counts '" + line + "'");
    }
    return connections;
}

bool SimControl::WaitForLog(const std::string& command, const std::string& line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // An error reply throws out of this loop rather than counting as a miss. The whole entry
        // must match, ignoring case.
        for (const std::string& entry : Command(command)) {
            if (EqualIgnoringCase(entry, line))
                return true;
        }
        // The deadline is checked after a query, so a timeoutMs of 0 still queries once; each
        // retry follows a 20 ms pause.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
