/*
 * Simulates the sixteen-relay board's protocol. Handle checks a command frame's start byte and
 * checksum, applies the command to the relay mask, and answers with a status frame built from the
 * updated mask. A rejected frame returns only a reason and leaves the mask as it was.
 */
#include "Board16.h"

namespace sim {

namespace {

constexpr std::uint8_t kCommandMarker = 0x58;
constexpr std::uint8_t kStatusMarker = 0x28;
constexpr std::uint8_t kQueryStatus = 0x10;
constexpr std::uint8_t kRelayOff = 0x11;
constexpr std::uint8_t kRelayOn = 0x12;
constexpr std::uint8_t kSetAll = 0x13;

Board16::Outcome Rejected(std::string reason) {
    Board16::Outcome outcome;
    outcome.rejectReason = std::move(reason);
    return outcome;
}

} // namespace

// Sums the bytes and keeps the low eight bits, so the checksum wraps modulo 256: bytes 0xFF and
// 0x02 sum to 0x101, which gives 0x01.
std::uint8_t Board16::Checksum(const std::uint8_t* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

Board16::Frame Board16::StatusFrame(std::uint16_t mask) {
    Frame frame{kStatusMarker,
                0x01,
                0x00,
                0x00,
                0x00,
                static_cast<std::uint8_t>(mask >> 8),
                static_cast<std::uint8_t>(mask & 0xFF),
                0x00};
    frame[7] = Checksum(frame.data(), 7);
    return frame;
}

Board16::Frame Board16::GarbageFrame() {
    Frame frame;
    frame.fill(0xEE);
    return frame;
}

Board16::Outcome Board16::Handle(const Frame& frame) {
    if (frame[0] != kCommandMarker)
        return Rejected("bad start byte");
    if (frame[7] != Checksum(frame.data(), 7))
        return Rejected("bad checksum");

    const std::uint8_t code = frame[2];
    const std::uint8_t relay = frame[6];
    switch (code) {
    case kQueryStatus:
        break;
    case kRelayOff:
    case kRelayOn: {
        // Relays are numbered 1 to 16 and relay N maps to bit N - 1, so relay 9 sets bit 8, which
        // appears in status byte 5.
        if (relay < 1 || relay > 16)
            return Rejected("relay out of range");
        const auto bit = static_cast<std::uint16_t>(1u << (relay - 1));
        m_mask = code == kRelayOn ? (m_mask | bit) : (m_mask & ~bit);
        break;
    }
    case kSetAll:
        // Set-all accepts only both bytes 0xFF or both 0x00; mixed values are rejected before the
        // mask changes.
        if (frame[5] == 0xFF && frame[6] == 0xFF)
            m_mask = 0xFFFF;
        else if (frame[5] == 0x00 && frame[6] == 0x00)
            m_mask = 0x0000;
        else
            return Rejected("bad all value");
        break;
    default:
        return Rejected("unknown code");
    }

    Outcome outcome;
    outcome.accepted = true;
    outcome.reply = StatusFrame(m_mask);
    return outcome;
}

} // namespace sim
