/*
 * Unit tests for fault-spec parsing, command-line option parsing and the output queue that
 * schedules replies. The table cases run each spec or argument list through the parser. They check
 * either the canonical description or that an error string came back. The queue tests pass
 * explicit time points to TakeDue, so nothing really waits.
 */
#include "Faults.h"
#include "Options.h"
#include "OutputQueue.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

using namespace std::chrono_literals;

TEST(Faults, ValidSpecsParseAndDescribeCanonically) {
    struct Case {
        const char* spec;
        bool is16;
        const char* canonical;
    };
    // The canonical form orders the parts the same way whatever order the spec used: the answer
    // mode first, then close or reset, then split, then delay. For example, "delay:50,split:2:10"
    // comes back as "split:2:10,delay:50".
    const Case cases[] = {
        {"none", true, "none"},
        {"silent", true, "silent"},
        {"garbage", false, "garbage"},
        {"refuse", false, "refuse"},
        {"close:3", true, "close:3"},
        {"reset:0", false, "reset:0"},
        {"delay:50,split:2:10", true, "split:2:10,delay:50"},
        {"flood:20", true, "flood:20"},
        {"garbage,split:1:0,delay:5,close:4", false, "garbage,close:4,split:1:0,delay:5"},
    };
    for (const Case& c : cases) {
        // ParseFaults returns a variant: Faults on success, or a message string on failure, which
        // the assertion prints.
        auto parsed = ParseFaults(c.spec, c.is16);
        ASSERT_TRUE(std::holds_alternative<Faults>(parsed))
            << c.spec << ": " << std::get<std::string>(parsed);
        EXPECT_EQ(DescribeFaults(std::get<Faults>(parsed)), c.canonical);
    }
    // split:N:M sets the piece size to N bytes and the gap between pieces to M milliseconds.
    const Faults split = std::get<Faults>(ParseFaults("split:3:25", false));
    EXPECT_EQ(split.splitBytes, 3);
    EXPECT_EQ(split.splitGapMs, 25);
}

TEST(Faults, InvalidSpecsAreRefused) {
    struct Case {
        const char* spec;
        bool is16;
    };
    // The refused specs include: flood when is16 is false, and flood:0 or flood:100001. Parts are
    // case- and space-sensitive. A kind may not repeat, and two answer modes such as silent and
    // garbage, or close and reset, cannot be combined.
    const Case cases[] = {
        {"", true},
        {"bogus", true},
        {"close", true},
        {"close:x", true},
        {"close:-1", true},
        {"close:3:4", true},
        {"split:0:10", true},
        {"split:2", true},
        {"delay:", true},
        {"silent:1", true},
        {"silent,garbage", true},
        {"close:1,reset:1", true},
        {"none,silent", true},
        {"delay:5,delay:6", true},
        {"silent,", true},
        {"flood:20", false},
        {"flood:0", true},
        {"flood:100001", true},
        {"Silent", true},
        {" silent", true},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(std::holds_alternative<std::string>(ParseFaults(c.spec, c.is16))) << c.spec;
}

TEST(Options, DefaultsAndExplicitValues) {
    // An empty argument list gives the defaults. Board addresses are optional, and off clears
    // them, while the control address is always present.
    const Options defaults = std::get<Options>(ParseOptions({}));
    EXPECT_EQ(defaults.board16->ToString(), "192.168.1.4:3000");
    EXPECT_EQ(defaults.board8->ToString(), "192.168.1.4:30000");
    EXPECT_EQ(defaults.control.ToString(), "127.0.0.1:3999");
    EXPECT_TRUE(defaults.logFile.empty());

    // Port 0 is accepted for a board address.
    auto parsed = ParseOptions({"--board16", "off", "--board8", "127.0.0.2:0", "--control",
                                "127.0.0.1:4000", "--log", "/tmp/x.log", "--fault8", "delay:10"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
    const Options& options = std::get<Options>(parsed);
    EXPECT_FALSE(options.board16);
    EXPECT_EQ(options.board8->ToString(), "127.0.0.2:0");
    EXPECT_EQ(options.control.ToString(), "127.0.0.1:4000");
    EXPECT_EQ(options.logFile, "/tmp/x.log");
    EXPECT_EQ(options.faults8.delayMs, 10);
}

TEST(Options, BadArgumentsAndForeignAddressesAreRefused) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--board16"},
        {"--board16", "10.0.0.1:3000"},
        {"--board8", "192.168.1.5:30000"},
        {"--control", "0.0.0.0:3999"},
        {"--control", "off"},
        {"--board16", "localhost:3000"},
        {"--board16", "127.0.0.1"},
        {"--board16", "127.0.0.1:"},
        {"--board16", "127.0.0.1:65536"},
        {"--board16", "127.0.0.1:30a"},
        {"--board16", "127.0.0.1.1:30"},
        {"--fault16", "bogus"},
        {"--fault8", "flood:5"},
        {"--log", ""},
    };
    for (const auto& args : cases) {
        auto parsed = ParseOptions(args);
        EXPECT_TRUE(std::holds_alternative<std::string>(parsed))
            << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
}

TEST(OutputQueue, SplitPiecesAreSpacedAndLaterFramesWaitTheirTurn) {
    OutputQueue queue;
    const Clock::time_point t0 = Clock::now();
    const Bytes status{0x28, 0x01, 0x00, 0x00, 0x00, 0x00, 0x10, 0x39};
    // Schedule takes the bytes, a due time, a piece size and a gap. Eight bytes in pieces of 3
    // become 3+3+2, due at t0, t0+10ms and t0+20ms.
    queue.Schedule(status, t0, 3, 10ms);
    // Due earlier than the split frame's last piece: it must not overtake it.
    queue.Schedule(Bytes{0xAA, 0xBB}, t0, 0, 0ms);

    auto first = queue.TakeDue(t0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].bytes, (Bytes{0x28, 0x01, 0x00}));
    EXPECT_FALSE(first[0].completes);
    EXPECT_EQ(queue.NextDue(), t0 + 10ms);

    // At t0+20ms the last piece goes out, and only then the second frame, whose due time is pushed
    // back to t0+20ms. completes carries the whole frame on the piece that finishes it.
    auto rest = queue.TakeDue(t0 + 20ms);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].bytes, (Bytes{0x00, 0x00, 0x00}));
    EXPECT_EQ(rest[1].bytes, (Bytes{0x10, 0x39}));
    EXPECT_EQ(rest[1].completes, status);
    EXPECT_EQ(rest[2].bytes, (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(rest[2].due, t0 + 20ms);
    EXPECT_FALSE(queue.NextDue());
}

TEST(OutputQueue, DelayedFrameLeavesOnlyWhenDue) {
    OutputQueue queue;
    const Clock::time_point t0 = Clock::now();
    // With no split the frame is one piece, and that piece completes it.
    queue.Schedule(Bytes{1, 2, 3}, t0 + 50ms, 0, 0ms);
    EXPECT_TRUE(queue.TakeDue(t0 + 49ms).empty());
    auto due = queue.TakeDue(t0 + 50ms);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].completes, (Bytes{1, 2, 3}));
}

} // namespace
} // namespace sim
