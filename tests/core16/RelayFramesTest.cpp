/*
 * Checks the frame helpers against fixed bytes: the frames built for sending, the checksum,
 * decoding the first reply in a read, finding the latest of several leading status frames, and
 * spotting a status frame cut short. Each table test runs its cases under SCOPED_TRACE, so a
 * failure names the case that broke. The PrintTo below makes a RelayStatus mismatch print its
 * count, target and every state instead of raw bytes.
 */
#include "core16/RelayFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

// Found by argument-dependent lookup, so it lives beside RelayStatus.
void PrintTo(const RelayStatus& s, std::ostream* os) {
    *os << "{count " << s.count << ", target " << s.target << ", states";
    for (int32_t v : s.states)
        *os << ' ' << v;
    *os << '}';
}

namespace {

using Bytes = std::vector<uint8_t>;
using States = std::array<int32_t, 16>;

// `built` is what the helper returned, and `expected` is the wire bytes.
struct FrameCase {
    const char* what;
    Frame16 built;
    Frame16 expected;
};

// Every relay appears in both states, so an off-by-one in relay numbering or in the checksum fails
// a named case.
TEST(RelayFrames, EveryFrameTheProgramSendsMatchesTheWireTable) {
    const FrameCase cases[] = {
        {"query", MakeQueryFrame(), {0x58, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x69}},
        {"all on", MakeAllFrame(true), {0x58, 0x01, 0x13, 0x00, 0x00, 0xFF, 0xFF, 0x6A}},
        {"all off", MakeAllFrame(false), {0x58, 0x01, 0x13, 0x00, 0x00, 0x00, 0x00, 0x6C}},
        {"off 1", MakeRelayFrame(1, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x01, 0x6B}},
        {"off 2", MakeRelayFrame(2, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x02, 0x6C}},
        {"off 3", MakeRelayFrame(3, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x03, 0x6D}},
        {"off 4", MakeRelayFrame(4, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x04, 0x6E}},
        {"off 5", MakeRelayFrame(5, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x05, 0x6F}},
        {"off 6", MakeRelayFrame(6, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x06, 0x70}},
        {"off 7", MakeRelayFrame(7, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x07, 0x71}},
        {"off 8", MakeRelayFrame(8, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x08, 0x72}},
        {"off 9", MakeRelayFrame(9, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x09, 0x73}},
        {"off 10", MakeRelayFrame(10, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x0A, 0x74}},
        {"off 11", MakeRelayFrame(11, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x0B, 0x75}},
        {"off 12", MakeRelayFrame(12, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x0C, 0x76}},
        {"off 13", MakeRelayFrame(13, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x0D, 0x77}},
        {"off 14", MakeRelayFrame(14, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x0E, 0x78}},
        {"off 15", MakeRelayFrame(15, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x0F, 0x79}},
        {"off 16", MakeRelayFrame(16, false), {0x58, 0x01, 0x11, 0x00, 0x00, 0x00, 0x10, 0x7A}},
        {"on 1", MakeRelayFrame(1, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x01, 0x6C}},
        {"on 2", MakeRelayFrame(2, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x02, 0x6D}},
        {"on 3", MakeRelayFrame(3, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x03, 0x6E}},
        {"on 4", MakeRelayFrame(4, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x04, 0x6F}},
        {"on 5", MakeRelayFrame(5, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x05, 0x70}},
        {"on 6", MakeRelayFrame(6, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x06, 0x71}},
        {"on 7", MakeRelayFrame(7, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x07, 0x72}},
        {"on 8", MakeRelayFrame(8, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x08, 0x73}},
        {"on 9", MakeRelayFrame(9, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x09, 0x74}},
        {"on 10", MakeRelayFrame(10, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x0A, 0x75}},
        {"on 11", MakeRelayFrame(11, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x0B, 0x76}},
        {"on 12", MakeRelayFrame(12, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x0C, 0x77}},
        {"on 13", MakeRelayFrame(13, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x0D, 0x78}},
        {"on 14", MakeRelayFrame(14, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x0E, 0x79}},
        {"on 15", MakeRelayFrame(15, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x0F, 0x7A}},
        {"on 16", MakeRelayFrame(16, true), {0x58, 0x01, 0x12, 0x00, 0x00, 0x00, 0x10, 0x7B}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.built, c.expected);
    }
}

TEST(RelayFrames, ChecksumIsTheLowByteOfTheSumOfBytes0To6) {
    // Byte 7 of each input is junk that must not enter the sum.
    const uint8_t allOn[8] = {0x58, 0x01, 0x13, 0x00, 0x00, 0xFF, 0xFF, 0xEE};
    // 0x58+0x01+0x13+0xFF+0xFF is 0x26A, whose low byte is 0x6A; the trailing 0xEE would change
    // that if it were summed.
    EXPECT_EQ(FrameChecksum(allOn), 0x6A);
    const uint8_t saturated[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    // Seven 0xFF bytes sum to 0x6F9, low byte 0xF9, so the sum must wrap rather than stop at 0xFF.
    EXPECT_EQ(FrameChecksum(saturated), 0xF9);
    const uint8_t zeros[8] = {0, 0, 0, 0, 0, 0, 0, 0x42};
    EXPECT_EQ(FrameChecksum(zeros), 0x00);
}

// Builds the expected decode result. States is a fixed array of sixteen, so a short initializer
// such as {1} leaves the rest zero.
RelayStatus Status(int32_t count, int32_t target, const States& states) {
    RelayStatus status;
    status.count = count;
    status.target = target;
    std::copy(states.begin(), states.end(), status.states);
    return status;
}

struct DecodeCase {
    const char* what;
    Bytes read;    // the bytes of one read; may hold bytes past `length`
    size_t length; // how many of them arrived
    RelayStatus expected;
};

TEST(RelayFrames, DecodesTheFirstFrameOfARead) {
    const States none{};
    // In status frames byte 5 holds relays 9-16 and byte 6 relays 1-8, each relay keeping its bit
    // value. For example, 0x80 in byte 5 gives relay 16 the state 128, and 0x01 in byte 6 gives
    // relay 1 the state 1.
    const States relay1And16{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128};
    const States all{1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const States relay1{1};
    const States relay9To16{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128};

    // A read starting 0x01 decodes as an eight-relay report with byte 1 as target and byte 2 as
    // state. Target 0xF8 decodes as target 0, with only 0x80 reading off. In "6-byte status" byte
    // 5 arrived but byte 6 did not, so relays 9-16 are on and 1-8 are zero. An empty read comes
    // out as an eight-relay reply with target 0.
    const DecodeCase cases[] = {
        {"relays 1 and 16",
         {0x28, 0x01, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00},
         8,
         Status(16, 1, relay1And16)},
        {"all on", {0x28, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00}, 8, Status(16, 1, all)},
        {"all off", {0x28, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 8, Status(16, 1, none)},
        {"byte 5 is relays 9-16",
         {0x28, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00},
         8,
         Status(16, 255, relay9To16)},
        {"bytes 2-4 and 7 ignored",
         {0x28, 0x00, 0xAA, 0xBB, 0xCC, 0x00, 0x01, 0xEE},
         8,
         Status(16, 0, relay1)},
        {"only the first of two frames",
         {0x28, 0x01, 0, 0, 0, 0x00, 0x01, 0x00, 0x28, 0x02, 0, 0, 0, 0xFF, 0xFF, 0x00},
         16,
         Status(16, 1, relay1)},
        {"relay 5 on", {0x01, 0x05, 0x01}, 3, Status(8, 5, {1})},
        {"relay 5 state copied", {0x01, 0x05, 0x07}, 3, Status(8, 5, {7})},
        {"all relays off", {0x01, 0xF8, 0x80}, 3, Status(8, 0, {0})},
        {"all relays 0x88 is on", {0x01, 0xF8, 0x88}, 3, Status(8, 0, {1})},
        {"all relays 0x00 is on", {0x01, 0xF8, 0x00}, 3, Status(8, 0, {1})},
        {"report bytes 3+ ignored",
         {0x01, 0x05, 0x01, 0x28, 0xFF, 0xFF, 0xFF, 0xFF},
         8,
         Status(8, 5, {1})},
        // Short reads: bytes that did not arrive read as zero, whatever the buffer holds there.
        {"1-byte status", {0x28, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF}, 1, Status(16, 0, none)},
        {"3-byte status", {0x28, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF}, 3, Status(16, 7, none)},
        {"6-byte status", {0x28, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF}, 6, Status(16, 7, relay9To16)},
        {"1-byte report", {0x01, 0xF8, 0x80}, 1, Status(8, 0, {0})},
        {"2-byte report", {0x01, 0x05, 0x07}, 2, Status(8, 5, {0})},
        {"empty read", {0x28, 0x01, 0x01}, 0, Status(8, 0, {0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only c.length bytes are passed, not the vector's size, which is how the short-read cases
        // leave bytes unread.
        EXPECT_EQ(DecodeReply(c.read.data(), c.length), c.expected);
    }
}

TEST(RelayFrames, LatestStatusOffsetPicksTheLastOfALeadingRunOfStatusFrames) {
    // A complete status frame and an eight-byte report, joined in various orders below.
    const Bytes status = {0x28, 0x01, 0, 0, 0, 0x00, 0x01, 0x00};
    const Bytes report = {0x01, 0x05, 0x01, 0, 0, 0, 0, 0};
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // The first five bytes of a status frame, stopping before byte 5.
    const Bytes partial5(status.begin(), status.begin() + 5);

    // The expected offset is that of the last complete status frame in the run at the start of the
    // read. A report or a cut-short frame ends the run, and a read that starts otherwise, is too
    // short or is empty gives 0. For example, status, status, partial gives 8, not 16.
    const struct {
        const char* what;
        Bytes read;
        size_t expected;
    } cases[] = {
        {"one status frame", status, 0},
        {"two status frames", join({status, status}), 8},
        {"three status frames", join({status, status, status}), 16},
        {"status plus partial", join({status, partial5}), 0},
        {"two status plus partial", join({status, status, partial5}), 8},
        {"report then status", join({report, status}), 0},
        {"status, report, status", join({status, report, status}), 0},
        {"status, status, report", join({status, status, report}), 8},
        {"short read", Bytes{0x28}, 0},
        {"empty read", Bytes{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LatestStatusOffset(c.read.data(), c.read.size()), c.expected);
    }
}

TEST(RelayFrames, PartialStatusFrameIsAStatusReadEndingBeforeTheRelayStates) {
    // A status read is partial while byte 6, relays 1-8, has not arrived: 6 bytes are partial, and
    // 7 already complete, since byte 7 is ignored when decoding. Reports and empty reads are never
    // partial.
    const struct {
        Bytes read;
        bool partial;
    } cases[] = {
        {{0x28}, true},
        {{0x28, 0x01, 0x00}, true},
        {{0x28, 0x01, 0x00, 0x00, 0x00, 0x80}, true}, // byte 6, relays 1 to 8, missing
        {{0x28, 0x01, 0x00, 0x00, 0x00, 0x80, 0x01}, false},
        {{0x28, 0x01, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00}, false},
        {{0x01, 0x05}, false}, // a short report changes no caption anyway
        {{}, false},
    };
    for (const auto& c : cases) {
        // The cases have no names, so the trace shows the read's bytes instead.
        SCOPED_TRACE(testing::PrintToString(c.read));
        EXPECT_EQ(IsPartialStatusFrame(c.read.data(), c.read.size()), c.partial);
    }
}

} // namespace
