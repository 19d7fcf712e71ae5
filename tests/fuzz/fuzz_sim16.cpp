// The simulated sixteen-relay board's side of a connection fed arbitrary chunks: the frames it
// cuts, what it accepts, its relay states and its status frames, checked against the board's
// rules and against the program's own frame builders and decoder.
//
// Input: two bytes of start states (relays 9-16, relays 1-8, as set from the control port), a mode
// byte, then chunks as described in SimStream.h. With bit 0 of the mode set, the harness writes the
// correct checksum into byte 7 of every frame, so that mutated frames still reach the command
// handling instead of stopping at the checksum.
#include "FuzzSupport.h"
#include "SimStream.h"

#include "Board16.h"
#include "core16/RelayFrames.h"

#include <algorithm>
#include <vector>

namespace {

// The board's rules, written out: which command frames it acts on and the states they leave.
bool ExpectedOutcome(const sim::Board16::Frame& frame, uint16_t& mask) {
    unsigned sum = 0;
    for (size_t i = 0; i < 7; ++i)
        sum += frame[i];
    if (frame[0] != 0x58 || frame[7] != (sum & 0xFF))
        return false;
    const uint8_t relay = frame[6];
    switch (frame[2]) {
    case 0x10:
        return true;
    case 0x11:
    case 0x12:
        if (relay < 1 || relay > 16)
            return false;
        if (frame[2] == 0x12)
            mask |= static_cast<uint16_t>(1u << (relay - 1));
        else
            mask &= static_cast<uint16_t>(~(1u << (relay - 1)));
        return true;
    case 0x13:
        if (frame[5] != frame[6] || (frame[5] != 0x00 && frame[5] != 0xFF))
            return false;
        mask = frame[5] ? 0xFFFF : 0x0000;
        return true;
    default:
        return false;
    }
}

// The 35 frames the program sends: the board must act on every one of them.
const std::vector<Frame16>& ProgramFrames() {
    static const std::vector<Frame16> frames = [] {
        std::vector<Frame16> all{MakeQueryFrame(), MakeAllFrame(true), MakeAllFrame(false)};
        for (int relay = 1; relay <= 16; ++relay) {
            all.push_back(MakeRelayFrame(relay, true));
            all.push_back(MakeRelayFrame(relay, false));
        }
        return all;
    }();
    return frames;
}

void CheckStatusFrame(const sim::Board16::Frame& reply, uint16_t mask) {
    // 28 01 00 00 00 <relays 9-16> <relays 1-8> <checksum>, as the program decodes it.
    FUZZ_CHECK(reply[0] == 0x28 && reply[1] == 0x01);
    FUZZ_CHECK(reply[2] == 0 && reply[3] == 0 && reply[4] == 0);
    FUZZ_CHECK(reply[5] == (mask >> 8) && reply[6] == (mask & 0xFF));
    FUZZ_CHECK(reply[7] == FrameChecksum(reply.data()));

    const auto copy = ExactCopy(reply.data(), reply.size());
    const RelayStatus status = DecodeReply(copy.get(), reply.size());
    FUZZ_CHECK(status.count == 16 && status.target == 1);
    for (int relay = 1; relay <= 16; ++relay)
        FUZZ_CHECK((status.states[relay - 1] != 0) == (((mask >> (relay - 1)) & 1) != 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader input(data, size);
    const uint8_t relays9to16 = input.Byte();
    const uint8_t relays1to8 = input.Byte();
    sim::Board16 board;
    uint16_t mask = static_cast<uint16_t>(relays9to16 << 8 | relays1to8);
    board.SetMask(mask);
    const bool fixChecksums = input.Byte() & 1;

    auto shapeByte = [&](const std::vector<uint8_t>& before, uint8_t byte) -> uint8_t {
        const size_t position = before.size();
        if (!fixChecksums || position % 8 != 7)
            return byte;
        return FrameChecksum(before.data() + position - 7);
    };
    FeedChunks(input, sim::Board16::kFrameSize, shapeByte, [&](const sim::Bytes& bytes) {
        sim::Board16::Frame frame;
        std::copy(bytes.begin(), bytes.end(), frame.begin());
        uint16_t expectedMask = mask;
        const bool expectAccepted = ExpectedOutcome(frame, expectedMask);

        const auto outcome = board.Handle(frame);
        FUZZ_CHECK(outcome.accepted == expectAccepted);
        FUZZ_CHECK(outcome.rejectReason.empty() == outcome.accepted);
        const auto& program = ProgramFrames();
        if (std::find(program.begin(), program.end(), Frame16(frame)) != program.end())
            FUZZ_CHECK(outcome.accepted);

        // A rejected frame changes nothing; an accepted one is answered with the new states.
        mask = outcome.accepted ? expectedMask : mask;
        FUZZ_CHECK(board.Mask() == mask);
        if (outcome.accepted)
            CheckStatusFrame(outcome.reply, mask);
    });
    return 0;
}
