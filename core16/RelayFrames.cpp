/*
 * Builds the eight-byte command frames for the sixteen-relay board and decodes what the board
 * sends back. Every outgoing frame uses MakeFrame's layout, with a checksum over bytes 0 to 6 in
 * byte 7. The read helpers let a caller skip to the newest whole status frame, or hold back a
 * partial one, before DecodeReply turns the bytes into a RelayStatus.
 */
#include "core16/RelayFrames.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr uint8_t FRAME_MARK = 0x58;
constexpr uint8_t FRAME_ADDRESS = 0x01;
constexpr uint8_t STATUS_FRAME_MARK = 0x28;
constexpr uint8_t ALL_RELAYS_CODE = 0xF8;
constexpr uint8_t ALL_RELAYS_OFF = 0x80;
constexpr size_t FRAME_SIZE = std::tuple_size<Frame16>::value;

Frame16 MakeFrame(BoardCommand command, uint8_t byte5, uint8_t byte6) {
    Frame16 frame{FRAME_MARK, FRAME_ADDRESS, static_cast<uint8_t>(command), 0x00, 0x00,
                  byte5,      byte6};
    // The checksum is taken after bytes 0 to 6 are filled. Byte 7 is zero until then and is not
    // summed.
    frame[7] = FrameChecksum(frame.data());
    return frame;
}

} // namespace

bool operator==(const RelayStatus& a, const RelayStatus& b) {
    return a.count == b.count && a.target == b.target &&
           std::equal(std::begin(a.states), std::end(a.states), std::begin(b.states));
}

uint8_t FrameChecksum(const uint8_t* bytes0to6) {
    unsigned sum = 0;
    for (size_t i = 0; i < 7; ++i)
        sum += bytes0to6[i];
    // The sum wraps at 256. Seven bytes of 0xFF sum to 1785, which gives 1785 & 0xFF = 0xF9.
    return static_cast<uint8_t>(sum & 0xFF);
}

Frame16 MakeQueryFrame() {
    return MakeFrame(BoardCommand::QueryStatus, 0x00, 0x00);
}

Frame16 MakeRelayFrame(int relay, bool on) {
    return MakeFrame(on ? BoardCommand::RelayOn : BoardCommand::RelayOff, 0x00,
                     static_cast<uint8_t>(relay));
}

Frame16 MakeAllFrame(bool on) {
    // The same mask goes into bytes 5 and 6, the bytes a status reply uses for relays 9 to 16 and
    // 1 to 8.
    const uint8_t mask = on ? 0xFF : 0x00;
    return MakeFrame(BoardCommand::SetAll, mask, mask);
}

RelayStatus DecodeReply(const uint8_t* bytes, size_t length) {
    auto byteAt = [&](size_t i) -> uint8_t { return i < length ? bytes[i] : 0; };

    RelayStatus status;
    if (byteAt(0) == STATUS_FRAME_MARK) {
        status.count = 16;
        status.target = byteAt(1);
        const uint8_t relays1to8 = byteAt(6);
        const uint8_t relays9to16 = byteAt(5);
        for (int k = 0; k < 8; ++k) {
            // Bit k of byte 6 is relay k+1 and bit k of byte 5 is relay k+9. The masked bit is
            // stored, not 1, so relay 4 on is stored as 8.
            status.states[k] = relays1to8 & (1 << k);
            status.states[8 + k] = relays9to16 & (1 << k);
        }
        return status;
    }

    status.count = 8;
    status.target = byteAt(1);
    status.states[0] = byteAt(2);
    // An all-relays report gets target 0, and states[0] becomes 1 unless the state byte is exactly
    // the all-off code.
    if (byteAt(1) == ALL_RELAYS_CODE) {
        status.target = 0;
        status.states[0] = byteAt(2) != ALL_RELAYS_OFF ? 1 : 0;
    }
    return status;
}

size_t LatestStatusOffset(const uint8_t* bytes, size_t length) {
    if (length < 2 * FRAME_SIZE || bytes[0] != STATUS_FRAME_MARK)
        return 0;
    size_t latest = 0;
    // Steps one whole frame at a time and stops at the first frame not starting with the status
    // mark, so a trailing partial frame is never chosen. For 20 bytes, only offset 8 qualifies (16
    // <= 20, but 24 > 20), so the result is 8.
    for (size_t offset = FRAME_SIZE; offset + FRAME_SIZE <= length; offset += FRAME_SIZE) {
        if (bytes[offset] != STATUS_FRAME_MARK)
            break;
        latest = offset;
    }
    return latest;
}

bool IsPartialStatusFrame(const uint8_t* bytes, size_t length) {
    constexpr size_t kStatusBytesUsed = 7; // bytes 0 to 6
    // Byte 7 is not needed for decoding, so seven bytes already count as a whole frame.
    return length > 0 && bytes[0] == STATUS_FRAME_MARK && length < kStatusBytesUsed;
}
