#pragma once

#include "Bytes.h"

#include <array>
#include <cstdint>
#include <string>

namespace sim {

// The sixteen-relay board: 8-byte frames 58 01 <code> 00 00 <b5> <b6> <sum>, answered by status
// frames 28 01 00 00 00 <relays 9-16> <relays 1-8> <sum>.
class Board16 {
public:
    static constexpr std::size_t kFrameSize = 8;
    using Frame = std::array<std::uint8_t, kFrameSize>;

    struct Outcome {
        bool accepted = false;
        std::string rejectReason; // set when not accepted
        Frame reply{};            // the status frame to send when accepted
    };

    // Applies one command frame. A rejected frame changes nothing and gets no reply.
    Outcome Handle(const Frame& frame);

    // Bit k is relay k + 1: the high byte is status byte 5, the low byte status byte 6.
    std::uint16_t Mask() const { return m_mask; }
    void SetMask(std::uint16_t mask) { m_mask = mask; }

    static Frame StatusFrame(std::uint16_t mask);
    // What the garbage fault answers: byte 0 is no status marker and byte 1 names no relay.
    static Frame GarbageFrame();
    static std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t count);

private:
    std::uint16_t m_mask = 0;
};

} // namespace sim
