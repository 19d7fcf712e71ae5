/*
 * Simulates the eight-relay board. Handle checks a frame's fixed header and end byte, applies a
 * single-relay or all-relays command to the mask, and returns the reply to send.
 */
#include "Board8.h"

namespace sim {

namespace {

Board8::Outcome Rejected(std::string reason) {
    Board8::Outcome outcome;
    outcome.rejectReason = std::move(reason);
    return outcome;
}

} // namespace

Board8::Reply Board8::MakeReply(std::uint8_t code, std::uint8_t state) {
    return Reply{0x01, code, state, 0x00, 0x00, 0x00, 0x00, 0x00};
}

Board8::Reply Board8::GarbageReply() {
    Reply reply;
    reply.fill(0xEE);
    return reply;
}

Board8::Outcome Board8::Handle(const Frame& frame) {
    if (frame[0] != 0xFD || frame[1] != 0x02 || frame[2] != 0x20)
        return Rejected("bad header");
    if (frame[5] != 0x5D)
        return Rejected("bad end byte");

    const std::uint8_t code = frame[3];
    const std::uint8_t value = frame[4];
    Outcome outcome;
    if (code >= 1 && code <= 8) {
        // A single-relay value may only be 0 (off) or 1 (on); relay 3 with value 1 sets bit 2 and
        // is answered with 01 03 01 00 00 00 00 00.
        if (value > 1)
            return Rejected("bad value");
        const auto bit = static_cast<std::uint8_t>(1u << (code - 1));
        m_mask = value == 1 ? (m_mask | bit) : (m_mask & ~bit);
        outcome.reply = MakeReply(code, value);
    } else if (code == kCodeAll) {
        // Anything but the all-on value switches everything off.
        const bool on = value == kAllOn;
        // The reply echoes the normalised state, so any off value is answered with kAllOff rather
        // than the byte that was received.
        m_mask = on ? 0xFF : 0x00;
        outcome.reply = MakeReply(kCodeAll, on ? kAllOn : kAllOff);
    } else {
        return Rejected("relay out of range");
    }
    outcome.accepted = true;
    return outcome;
}

} // namespace sim
