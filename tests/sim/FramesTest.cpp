/*
 * Unit tests for the two board protocol models, the frame reassembly buffer and the hex helpers.
 * Frames are written as spaced hex text and converted to fixed-size frame arrays. They are fed to
 * Handle, and the resulting mask and reply are compared as hex. Rejection tests start from a known
 * mask to show that a rejected frame leaves the state unchanged.
 */
#include "Board16.h"
#include "Board8.h"
#include "FrameBuffer.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

Bytes Hex(const std::string& text) {
    // value() throws on bad hex, so a typo in a table fails the test instead of passing silently.
    return ParseHex(text).value();
}

template <typename Frame> Frame ToFrame(const std::string& text) {
    const Bytes bytes = Hex(text);
    Frame frame{};
    EXPECT_EQ(bytes.size(), frame.size()) << text;
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(frame.size()),
              frame.begin());
    return frame;
}

template <typename Array> std::string HexOf(const Array& bytes) {
    return ToHex(bytes.data(), bytes.size());
}

TEST(Board16, CommandSequenceSwitchesRelaysAndAnswersWithStatus) {
    struct Step {
        const char* frame;
        std::uint16_t mask;
        const char* reply;
    };
    // Command frames are laid out as follows. Byte 0 is 0x58 and byte 2 the code: 0x10 query, 0x11
    // off, 0x12 on, 0x13 all with FF FF on or 00 00 off. Bytes 5-6 hold the relay or the all
    // value. Byte 7 is the low byte of the sum of bytes 0-6, e.g. 58+01+12+05 = 0x70. Relay n is
    // mask bit n-1, so relay 5 is 0x0010.
    const Step steps[] = {
        {"58 01 12 00 00 00 05 70", 0x0010, "28 01 00 00 00 00 10 39"}, // relay 5 on
        {"58 01 12 00 00 00 10 7B", 0x8010, "28 01 00 00 00 80 10 B9"}, // relay 16: byte 6 = 0x10
        {"58 01 12 00 00 00 09 74", 0x8110,
         "28 01 00 00 00 81 10 BA"}, // relay 9: low bit of byte 5
        {"58 01 11 00 00 00 05 6F", 0x8100, "28 01 00 00 00 81 00 AA"}, // relay 5 off
        {"58 01 11 00 00 00 05 6F", 0x8100, "28 01 00 00 00 81 00 AA"}, // off again: no change
        {"58 01 10 00 00 00 00 69", 0x8100, "28 01 00 00 00 81 00 AA"}, // query
        {"58 01 13 00 00 FF FF 6A", 0xFFFF, "28 01 00 00 00 FF FF 27"}, // all on
        {"58 01 13 00 00 00 00 6C", 0x0000, "28 01 00 00 00 00 00 29"}, // all off
        {"58 01 12 00 00 00 08 73", 0x0080,
         "28 01 00 00 00 00 80 A9"}, // relay 8: high bit of byte 6
    };
    Board16 board;
    for (const Step& step : steps) {
        const Board16::Outcome outcome = board.Handle(ToFrame<Board16::Frame>(step.frame));
        ASSERT_TRUE(outcome.accepted) << step.frame << ": " << outcome.rejectReason;
        EXPECT_EQ(board.Mask(), step.mask) << step.frame;
        EXPECT_EQ(HexOf(outcome.reply), step.reply) << step.frame;
    }
}

TEST(Board16, InvalidFramesAreRejectedWithReasonAndChangeNothing) {
    struct Case {
        const char* frame;
        const char* reason;
    };
    // Apart from the two checksum cases, each frame has a correct sum, so it fails only on the
    // named field. Relays must be 1-16, and the all value must be 00 00 or FF FF.
    const Case cases[] = {
        {"58 01 12 00 00 00 05 71", "bad checksum"},
        {"58 01 12 00 00 00 05 00", "bad checksum"},
        {"59 01 12 00 00 00 05 71", "bad start byte"},
        {"28 01 00 00 00 00 10 39", "bad start byte"}, // a status frame echoed back
        {"58 01 14 00 00 00 05 72", "unknown code"},
        {"58 01 00 00 00 00 05 5E", "unknown code"},
        {"58 01 12 00 00 00 00 6B", "relay out of range"},
        {"58 01 11 00 00 00 11 7B", "relay out of range"},
        {"58 01 12 00 00 00 FF 6A", "relay out of range"},
        {"58 01 13 00 00 FF 00 6B", "bad all value"},
        {"58 01 13 00 00 01 01 6E", "bad all value"},
    };
    for (const Case& c : cases) {
        Board16 board;
        // A non-zero starting mask, so any change made by a rejected frame would show.
        board.SetMask(0x1234);
        const Board16::Outcome outcome = board.Handle(ToFrame<Board16::Frame>(c.frame));
        EXPECT_FALSE(outcome.accepted) << c.frame;
        EXPECT_EQ(outcome.rejectReason, c.reason) << c.frame;
        EXPECT_EQ(board.Mask(), 0x1234) << c.frame;
    }
}

TEST(Board16, StatusFrameLayoutAndGarbage) {
    // Byte 5 carries relays 9-16, byte 6 relays 1-8, bit 0 the lowest relay of each.
    EXPECT_EQ(HexOf(Board16::StatusFrame(0x0001)), "28 01 00 00 00 00 01 2A");
    EXPECT_EQ(HexOf(Board16::StatusFrame(0x0100)), "28 01 00 00 00 01 00 2A");
    EXPECT_EQ(HexOf(Board16::StatusFrame(0x8001)), "28 01 00 00 00 80 01 AA");
    EXPECT_EQ(HexOf(Board16::StatusFrame(0xBEEF)), "28 01 00 00 00 BE EF D6");

    // The garbage answer must be neither a status frame nor a report naming a relay or all.
    const Board16::Frame garbage = Board16::GarbageFrame();
    EXPECT_NE(garbage[0], 0x28);
    EXPECT_TRUE(garbage[1] > 16 && garbage[1] != 0xF8);
}

TEST(Board8, CommandsAreAnsweredWithRelayCodeAndState) {
    struct Step {
        const char* frame;
        std::uint8_t mask;
        const char* reply;
    };
    // Commands are FD 02 20, relay, value, 5D. A relay of 1-8 takes 01 for on or 00 for off, and
    // relay F8 with 88 turns all on. The reply echoes the relay and value, padded to eight bytes.
    // For F8 any value other than 88 turns all off, and the reply shows 80.
    const Step steps[] = {
        {"FD 02 20 03 01 5D", 0x04, "01 03 01 00 00 00 00 00"},
        {"FD 02 20 08 01 5D", 0x84, "01 08 01 00 00 00 00 00"},
        {"FD 02 20 03 00 5D", 0x80, "01 03 00 00 00 00 00 00"},
        {"FD 02 20 01 00 5D", 0x80, "01 01 00 00 00 00 00 00"}, // already off
        {"FD 02 20 F8 88 5D", 0xFF, "01 F8 88 00 00 00 00 00"},
        {"FD 02 20 F8 80 5D", 0x00, "01 F8 80 00 00 00 00 00"},
        {"FD 02 20 F8 88 5D", 0xFF, "01 F8 88 00 00 00 00 00"},
        {"FD 02 20 F8 01 5D", 0x00, "01 F8 80 00 00 00 00 00"}, // any other value: all off
    };
    Board8 board;
    for (const Step& step : steps) {
        const Board8::Outcome outcome = board.Handle(ToFrame<Board8::Frame>(step.frame));
        ASSERT_TRUE(outcome.accepted) << step.frame << ": " << outcome.rejectReason;
        EXPECT_EQ(board.Mask(), step.mask) << step.frame;
        EXPECT_EQ(HexOf(outcome.reply), step.reply) << step.frame;
    }
}

TEST(Board8, MalformedFramesAreRejectedWithReasonAndChangeNothing) {
    struct Case {
        const char* frame;
        const char* reason;
    };
    // The header is the first three bytes and the end byte is the sixth. Relay range is checked
    // before the value: relay FF with value 88 is reported as out of range.
    const Case cases[] = {
        {"FC 02 20 03 01 5D", "bad header"},         {"FD 01 20 03 01 5D", "bad header"},
        {"FD 02 21 03 01 5D", "bad header"},         {"FD 02 20 03 01 5E", "bad end byte"},
        {"FD 02 20 00 01 5D", "relay out of range"}, {"FD 02 20 09 01 5D", "relay out of range"},
        {"FD 02 20 FF 88 5D", "relay out of range"}, {"FD 02 20 03 02 5D", "bad value"},
    };
    for (const Case& c : cases) {
        Board8 board;
        board.SetMask(0x5A);
        const Board8::Outcome outcome = board.Handle(ToFrame<Board8::Frame>(c.frame));
        EXPECT_FALSE(outcome.accepted) << c.frame;
        EXPECT_EQ(outcome.rejectReason, c.reason) << c.frame;
        EXPECT_EQ(board.Mask(), 0x5A) << c.frame;
    }
    const Board8::Reply garbage = Board8::GarbageReply();
    EXPECT_TRUE((garbage[1] < 1 || garbage[1] > 8) && garbage[1] != 0xF8);
}

TEST(FrameBuffer, ReassemblesFramesFromAnyPieces) {
    // Eight-byte frames: Next returns a frame only once all eight bytes are present, and the
    // leftover bytes stay pending.
    FrameBuffer buffer(8);
    const Bytes stream = Hex("58 01 12 00 00 00 05 70 58 01 10 00 00 00 00 69 58 01");

    buffer.Append(stream.data(), 3);
    EXPECT_FALSE(buffer.Next());
    buffer.Append(stream.data() + 3, 4);
    EXPECT_FALSE(buffer.Next());
    buffer.Append(stream.data() + 7, stream.size() - 7); // the rest of frame 1, frame 2, a start

    EXPECT_EQ(ToHex(buffer.Next().value()), "58 01 12 00 00 00 05 70");
    EXPECT_EQ(ToHex(buffer.Next().value()), "58 01 10 00 00 00 00 69");
    EXPECT_FALSE(buffer.Next());
    EXPECT_EQ(ToHex(buffer.Pending()), "58 01");
}

TEST(Hex, ParsesWithOrWithoutBlanksAndRejectsJunk) {
    EXPECT_EQ(ParseHex("2801ff"), (Bytes{0x28, 0x01, 0xFF}));
    EXPECT_EQ(ParseHex("28 01 FF"), (Bytes{0x28, 0x01, 0xFF}));
    // An odd digit count, a blank inside a byte, non-hex characters, separators other than blanks,
    // a 0x prefix and empty input all fail.
    for (const char* bad : {"", " ", "2", "280", "2 8", "zz", "28-01", "0x28"})
        EXPECT_FALSE(ParseHex(bad)) << bad;
    // ToHex writes uppercase pairs separated by single blanks.
    EXPECT_EQ(ToHex(Bytes{0x00, 0xAB, 0x5d}), "00 AB 5D");
}

} // namespace
} // namespace sim
