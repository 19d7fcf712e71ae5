#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Command codes, byte 2 of every frame sent to the sixteen-relay board.
enum class BoardCommand : uint8_t {
    QueryStatus = 0x10,
    RelayOff = 0x11,
    RelayOn = 0x12,
    SetAll = 0x13
};

using Frame16 = std::array<uint8_t, 8>;

// A decoded board reply. count is 16 for a status frame and 8 for a single-relay report; in a
// status frame states[i] holds relay i+1's bit value (nonzero = on), in a report only states[0]
// carries anything.
struct RelayStatus {
    int32_t count = 0;
    int32_t target = 0;
    int32_t states[16] = {};
};

bool operator==(const RelayStatus& a, const RelayStatus& b);
inline bool operator!=(const RelayStatus& a, const RelayStatus& b) {
    return !(a == b);
}

// Low 8 bits of the sum of bytes 0 to 6.
uint8_t FrameChecksum(const uint8_t* bytes0to6);

Frame16 MakeQueryFrame();
Frame16 MakeRelayFrame(int relay, bool on);
Frame16 MakeAllFrame(bool on);

// Decodes the first frame of one read. Bytes at or past length read as zero, so a short read never
// touches memory it was not given.
RelayStatus DecodeReply(const uint8_t* bytes, size_t length);

// Where the newest status frame of one read starts: when the read begins with a run of whole
// status frames, the offset of the last of them; otherwise 0.
size_t LatestStatusOffset(const uint8_t* bytes, size_t length);

// True when the bytes begin a status frame but end before its relay states (bytes 5 and 6): the
// first piece of a frame split over reads. Decoded, it would show relays off that the board never
// reported off, so the socket does not hand it on.
bool IsPartialStatusFrame(const uint8_t* bytes, size_t length);
