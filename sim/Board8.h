#pragma once

#include "Bytes.h"

#include <array>
#include <cstdint>
#include <string>

namespace sim {

// The eight-relay board: 6-byte frames FD 02 20 <code> <value> 5D, each answered by an 8-byte
// reply 01 <code> <state> 00 00 00 00 00.
class Board8 {
public:
    static constexpr std::size_t kFrameSize = 6;
    static constexpr std::size_t kReplySize = 8;
    static constexpr std::uint8_t kCodeAll = 0xF8;
    static constexpr std::uint8_t kAllOn = 0x88;
    static constexpr std::uint8_t kAllOff = 0x80;
    using Frame = std::array<std::uint8_t, kFrameSize>;
    using Reply = std::array<std::uint8_t, kReplySize>;

    struct Outcome {
        bool accepted = false;
        std::string rejectReason; // set when not accepted
        Reply reply{};            // the reply to send when accepted
    };

    // Applies one command frame. A rejected frame changes nothing and gets no reply.
    Outcome Handle(const Frame& frame);

    // Bit k is relay k + 1.
    std::uint8_t Mask() const { return m_mask; }
    void SetMask(std::uint8_t mask) { m_mask = mask; }

    static Reply MakeReply(std::uint8_t code, std::uint8_t state);
    // What the garbage fault answers: the relay code 0xEE names neither a relay nor all relays.
    static Reply GarbageReply();

private:
    std::uint8_t m_mask = 0;
};

} // namespace sim
