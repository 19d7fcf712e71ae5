/*
 * Builds inject16 command lines and sends them over one loopback control connection at a chosen
 * pace, counting the commands not yet answered. Each Send adds to the outstanding count, and
 * ReadReplies lowers it as "." lines arrive. Flood reads answers as it goes, so errors can surface
 * there, but only Drain waits until every command is answered. Answer text may arrive split across
 * reads, so an incomplete line waits in m_input for the next read.
 */
#include "Pacer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace bench {

namespace {

constexpr int kTimeoutMs = 10000;
using Clock = std::chrono::steady_clock;

} // namespace

std::string InjectCommand(std::uint16_t mask) {
    // Only the last two of the seven bytes vary, high byte of the mask first. A checksum byte, the
    // low byte of their sum, follows. For mask 3 the command is "inject16 280100000000032C\n", 26
    // characters, well within the buffer.
    const uint8_t frame[7] = {
        0x28, 0x01, 0x00, 0x00, 0x00, static_cast<uint8_t>(mask >> 8), static_cast<uint8_t>(mask)};
    unsigned sum = 0;
    char text[48];
    int length = std::snprintf(text, sizeof text, "inject16 ");
    for (uint8_t byte : frame) {
        sum += byte;
        length += std::snprintf(text + length, sizeof text - length, "%02X", byte);
    }
    std::snprintf(text + length, sizeof text - length, "%02X\n", sum & 0xFF);
    return text;
}

Pacer::Pacer(const std::string& host, std::uint16_t port)
    : m_socket(LoopbackSocket::Connect(host, port, kTimeoutMs)) {}

void Pacer::Inject(std::uint16_t mask) {
    Send(InjectCommand(mask), 1);
}

void Pacer::Flood(int rate, int count) {
    const auto start = Clock::now();
    // Frame i is due at i*1000000/rate µs after start, truncated to whole microseconds.
    auto dueTime = [&](int frame) {
        return start + std::chrono::microseconds(static_cast<int64_t>(frame) * 1000000 / rate);
    };
    int sent = 0;
    while (sent < count) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        // Everything due by now is sent in one batch. For example, at 2500 µs with rate 2000,
        // frames 0 to 5 are due, and a late wake-up sends the whole backlog together.
        const int due = std::min<int64_t>(count, elapsed * rate / 1000000 + 1);
        std::string commands;
        for (int frame = sent; frame < due; ++frame)
            commands += InjectCommand(static_cast<std::uint16_t>(frame));
        if (due > sent)
            Send(commands, due - sent);
        sent = std::max(sent, due);
        // A zero timeout takes only answers already arrived, so reading them does not slow the
        // flood.
        ReadReplies(0);
        if (sent < count)
            std::this_thread::sleep_until(dueTime(sent));
    }
}

void Pacer::Drain() {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    // The 10 s limit covers the whole wait, not each 100 ms read.
    while (m_outstanding > 0) {
        if (Clock::now() >= deadline)
            throw SimControlError("the simulator did not answer every inject16");
        ReadReplies(100);
    }
}

void Pacer::Send(const std::string& commands, int count) {
    m_socket.SendAll(commands, kTimeoutMs);
    // This counts commands, not bytes, because each command is answered by its own "." line.
    m_outstanding += count;
}

// An answer is "<connections written>" and ".": 0 means the program is no longer connected.
void Pacer::ReadReplies(int timeoutMs) {
    char buffer[65536];
    const LoopbackSocket::Received received = m_socket.Receive(buffer, sizeof buffer, timeoutMs);
    if (received.status == LoopbackSocket::Status::TimedOut)
        return;
    if (received.status != LoopbackSocket::Status::Data)
        throw SimControlError("the simulator closed the control connection");
    m_input.append(buffer, received.count);
    // A line cut off by the end of a read stays in m_input until a later read completes it. Lines
    // giving a nonzero count are consumed and ignored.
    for (size_t end; (end = m_input.find('\n')) != std::string::npos;) {
        const std::string line = m_input.substr(0, end);
        m_input.erase(0, end + 1);
        if (line == ".")
            --m_outstanding;
        else if (line.rfind("error:", 0) == 0)
            throw SimControlError("simulator: inject16: " + line);
        else if (line == "0")
            throw SimControlError("the status frames reached no connection: is Velkor16 "
                                  "still connected?");
    }
}

} // namespace bench
