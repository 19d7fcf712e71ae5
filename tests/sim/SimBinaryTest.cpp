/*
 * End-to-end tests that run the simulator binary as a child process on ephemeral loopback ports
 * and talk to it over real sockets. Board sockets send frames and read replies. A SimControl
 * client sets faults and reads the state, connection counts and per-board logs. The fixture starts
 * a fresh simulator for each test, with its log file in the test temp directory. Lifecycle tests
 * start their own processes to check exit codes, busy ports and shutdown. Reads are bounded by
 * timeouts, so a missing reply fails the test instead of hanging it.
 */
#include "SimControl.h"
#include "SimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "Bytes.h"

namespace {

using sim::Bytes;
using namespace std::chrono_literals;

Bytes Hex(const std::string& text) {
    return sim::ParseHex(text).value();
}

void SendHex(LoopbackSocket& socket, const std::string& hex) {
    const Bytes bytes = Hex(hex);
    socket.SendAll(bytes.data(), bytes.size(), 2000);
}

// Reads until `count` bytes have come, the peer closes or `timeout` passes.
Bytes ReadBytes(LoopbackSocket& socket, std::size_t count, std::chrono::milliseconds timeout = 2s) {
    Bytes bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each pass asks only for the bytes still missing, so any bytes beyond count stay unread. Any
    // status other than Data ends the loop and returns what has arrived so far.
    while (bytes.size() < count) {
        // The time left is recomputed on each pass, so timeout bounds the whole read rather than
        // each receive.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        std::uint8_t buffer[64];
        const auto received = socket.Receive(buffer, std::min(sizeof buffer, count - bytes.size()),
                                             static_cast<int>(left.count()));
        if (received.status != LoopbackSocket::Status::Data)
            break;
        bytes.insert(bytes.end(), buffer, buffer + received.count);
    }
    return bytes;
}

std::string ReadHex(LoopbackSocket& socket, std::size_t count,
                    std::chrono::milliseconds timeout = 2s) {
    return sim::ToHex(ReadBytes(socket, count, timeout));
}

// The bytes of one read: shows how the peer cut its output into pieces.
std::string ReadOnce(LoopbackSocket& socket, int timeoutMs = 2000) {
    // A single Receive of up to 64 bytes, so a reply sent in timed pieces shows up one piece per
    // call. Any status other than Data gives an empty string.
    std::uint8_t buffer[64];
    const auto received = socket.Receive(buffer, sizeof buffer, timeoutMs);
    return received.status == LoopbackSocket::Status::Data ? sim::ToHex(buffer, received.count)
                                                           : "";
}

// What the socket sees next: data, an orderly close, a reset or nothing at all.
LoopbackSocket::Status NextEvent(LoopbackSocket& socket, int timeoutMs = 2000) {
    std::uint8_t byte;
    // Consumes one byte when data has arrived, so use it only where the next bytes do not matter.
    return socket.Receive(&byte, 1, timeoutMs).status;
}

// One simulator on ephemeral loopback ports with its log in a file, and a control client.
class SimBinary : public ::testing::Test {
protected:
    void SetUp() override { StartSim({}); }

    void StartSim(const std::vector<std::string>& extra) {
        // The pid and the test name make the log path unique per run and per test. Any stale file
        // is removed before the simulator starts.
        m_logPath = ::testing::TempDir() + "velkor-sim-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        std::remove(m_logPath.c_str());
        // Port 0 lets the system choose each port. Port() later reports the chosen one, which the
        // control client and Connect16/Connect8 use.
        std::vector<std::string> args{"--board16", "127.0.0.1:0", "--board8", "127.0.0.1:0",
                                      "--control", "127.0.0.1:0", "--log",    m_logPath};
        args.insert(args.end(), extra.begin(), extra.end());
        m_sim.Start(args);
        m_control = std::make_unique<SimControl>("127.0.0.1", m_sim.Port("control"), 3000);
    }

    void TearDown() override {
        m_control.reset();
        if (m_logPath.size())
            std::remove(m_logPath.c_str());
    }

    LoopbackSocket Connect16() {
        return LoopbackSocket::Connect("127.0.0.1", m_sim.Port("board16"), 2000);
    }
    LoopbackSocket Connect8() {
        return LoopbackSocket::Connect("127.0.0.1", m_sim.Port("board8"), 2000);
    }

    std::string LogFile() const {
        std::ifstream file(m_logPath);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Accepting happens on the simulator's own time: wait until it has seen the connections.
    void WaitForOpen(bool board16, int open) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        // Polls the control counts every 10 ms. After two seconds the assertion fails and returns,
        // instead of looping forever.
        while ((board16 ? m_control->Conns16() : m_control->Conns8()).open != open) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "open connections never reached " << open;
            std::this_thread::sleep_for(10ms);
        }
    }

    SimControl& Control() { return *m_control; }

    SimProcess m_sim;
    std::unique_ptr<SimControl> m_control;
    std::string m_logPath;
};

TEST_F(SimBinary, SixteenRelayFramesAreAnsweredWithStatusAndLogged) {
    LoopbackSocket board = Connect16();
    // Relay 5 on: the reply shows mask 0x0010.
    SendHex(board, "58 01 12 00 00 00 05 70");
    EXPECT_EQ(ReadHex(board, 8), "28 01 00 00 00 00 10 39");

    // A frame split across writes, then a rejected frame followed by a query in one write:
    // only the query is answered.
    SendHex(board, "58 01 12");
    // The pause lets the first three bytes arrive on their own, before the rest of the frame.
    std::this_thread::sleep_for(30ms);
    SendHex(board, "00 00 00 10 7B");
    EXPECT_EQ(ReadHex(board, 8), "28 01 00 00 00 80 10 B9");
    SendHex(board, "58 01 12 00 00 00 05 71 58 01 10 00 00 00 00 69");
    // Asking for 16 bytes with a short timeout shows that only one 8-byte reply comes, because the
    // bad-checksum frame gets none.
    EXPECT_EQ(ReadHex(board, 16, 300ms), "28 01 00 00 00 80 10 B9");
    // Relays 5 and 16 are on: 0x0010 | 0x8000.
    EXPECT_EQ(Control().State16(), "8010");

    board.Close();
    // Waiting for the close entry ensures the log is complete; without it, close might not be
    // recorded yet.
    ASSERT_TRUE(Control().WaitForLog16("close", 2000));
    EXPECT_EQ(Control().Log16(), (std::vector<std::string>{
                                     "open",
                                     "rx 58 01 12 00 00 00 05 70",
                                     "tx 28 01 00 00 00 00 10 39",
                                     "rx 58 01 12 00 00 00 10 7B",
                                     "tx 28 01 00 00 00 80 10 B9",
                                     "rx-rejected 58 01 12 00 00 00 05 71",
                                     "rx 58 01 10 00 00 00 00 69",
                                     "tx 28 01 00 00 00 80 10 B9",
                                     "close",
                                 }));
    const std::string file = LogFile();
    // Each line in the file starts with a timestamp carrying six fractional digits. Then come the
    // board, the connection number and the event, and the rejected line also names the reason.
    const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6})";
    EXPECT_TRUE(std::regex_search(file, std::regex(stamp + " b16 c1 conn open\n"))) << file;
    EXPECT_TRUE(std::regex_search(file, std::regex(stamp + " b16 c1 rx 58 01 12 00 00 00 05 70\n")))
        << file;
    EXPECT_TRUE(std::regex_search(file, std::regex(stamp + " b16 c1 tx 28 01 00 00 00 00 10 39\n")))
        << file;
    EXPECT_TRUE(std::regex_search(
        file, std::regex(stamp + " b16 c1 rx-rejected 58 01 12 00 00 00 05 71 bad checksum\n")))
        << file;
    EXPECT_TRUE(std::regex_search(file, std::regex(stamp + " b16 c1 conn close\n"))) << file;
}

TEST_F(SimBinary, EightRelayCommandsAreAnsweredAndReply8OverridesOnce) {
    LoopbackSocket board = Connect8();
    SendHex(board, "FD 02 20 03 01 5D");
    EXPECT_EQ(ReadHex(board, 8), "01 03 01 00 00 00 00 00");
    // The bad-relay frame gets no reply, but the all-on frame after it in the same write is still
    // answered.
    SendHex(board, "FD 02 20 09 01 5D FD 02 20 F8 88 5D"); // relay 9 does not exist
    EXPECT_EQ(ReadHex(board, 16, 300ms), "01 F8 88 00 00 00 00 00");
    EXPECT_EQ(Control().State8(), "FF");

    // Reply8 replaces the next reply with the given bytes, once. The command is still applied, and
    // the following reply is normal again.
    Control().Reply8("01 05");
    SendHex(board, "FD 02 20 01 00 5D");
    EXPECT_EQ(ReadHex(board, 8, 300ms), "01 05");
    // 0xFF with relay 1 cleared.
    EXPECT_EQ(Control().State8(), "FE"); // the command still acted
    SendHex(board, "FD 02 20 02 00 5D");
    EXPECT_EQ(ReadHex(board, 8), "01 02 00 00 00 00 00 00");

    const std::vector<std::string> log = Control().Log8();
    EXPECT_NE(std::find(log.begin(), log.end(), "rx-rejected FD 02 20 09 01 5D"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "tx 01 05"), log.end());
}

TEST_F(SimBinary, RefuseClosesTheListenerUntilTheModeIsLeft) {
    Control().Fault16("refuse");
    // With refuse set the connection attempt fails, and Connect throws SimControlError.
    EXPECT_THROW(Connect16(), SimControlError);
    Control().Fault16("none");
    LoopbackSocket board = Connect16();
    SendHex(board, "58 01 10 00 00 00 00 69");
    EXPECT_EQ(ReadHex(board, 8), "28 01 00 00 00 00 00 29");
    // Only the connection made after the listener came back is counted.
    EXPECT_EQ(Control().Conns16().accepted, 1);

    Control().Fault8("refuse");
    EXPECT_THROW(Connect8(), SimControlError);
    Control().Reset(); // brings the listener back too
    EXPECT_NO_THROW(Connect8());
}

TEST_F(SimBinary, CloseAndResetDropTheConnectionOnTheNthFrame) {
    Control().Fault16("close:2");
    LoopbackSocket board16 = Connect16();
    SendHex(board16, "58 01 12 00 00 00 01 6C");
    EXPECT_EQ(ReadHex(board16, 8), "28 01 00 00 00 00 01 2A");
    SendHex(board16, "58 01 12 00 00 00 02 6D"); // the second frame: not acted on, closed
    // The second frame closes the connection before it is acted on, so relay 2 stays off.
    EXPECT_EQ(NextEvent(board16), LoopbackSocket::Status::Closed);
    EXPECT_EQ(Control().State16(), "0001");
    EXPECT_TRUE(Control().WaitForLog16("close", 2000));

    Control().Fault8("reset:1");
    LoopbackSocket board8 = Connect8();
    SendHex(board8, "FD 02 20 01 01 5D");
    // reset:1 aborts on the first frame: the peer sees a reset and relay 1 is never set.
    EXPECT_EQ(NextEvent(board8), LoopbackSocket::Status::Reset);
    EXPECT_EQ(Control().State8(), "00");

    Control().Fault8("close:0");
    // close:0 closes the connection right after accepting it, before any frame arrives.
    LoopbackSocket early = Connect8();
    EXPECT_EQ(NextEvent(early), LoopbackSocket::Status::Closed);
}

TEST_F(SimBinary, SplitAndDelayShapeTheReplyTiming) {
    // With split:3:100 the 8-byte status leaves as 3, 3 and 2 bytes, 100 ms apart. The last piece
    // therefore comes about 200 ms after sending, and the lower bound checked is 190 ms.
    Control().Fault16("split:3:100");
    LoopbackSocket board16 = Connect16();
    const auto sent = std::chrono::steady_clock::now();
    SendHex(board16, "58 01 10 00 00 00 00 69");
    EXPECT_EQ(ReadOnce(board16), "28 01 00");
    EXPECT_EQ(ReadOnce(board16), "00 00 00");
    EXPECT_EQ(ReadOnce(board16), "00 29");
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 190ms);
}

TEST_F(SimBinary, DelayHoldsTheReplyBack) {
    Control().Fault8("delay:200");
    LoopbackSocket board8 = Connect8();
    const auto sent = std::chrono::steady_clock::now();
    SendHex(board8, "FD 02 20 04 01 5D");
    // Nothing arrives in the first 100 ms, then the full reply comes; the total is at least the
    // 200 ms delay.
    EXPECT_EQ(NextEvent(board8, 100), LoopbackSocket::Status::TimedOut);
    EXPECT_EQ(ReadHex(board8, 8), "01 04 01 00 00 00 00 00");
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 200ms);
}

TEST_F(SimBinary, SilentAndGarbageChangeOnlyTheAnswer) {
    LoopbackSocket board16 = Connect16();
    LoopbackSocket board8 = Connect8();
    Control().Fault16("silent");
    SendHex(board16, "58 01 12 00 00 00 03 6E");
    EXPECT_EQ(NextEvent(board16, 200), LoopbackSocket::Status::TimedOut);
    // Relay 3 is 0x0004: silent still acts on the command.
    EXPECT_EQ(Control().State16(), "0004");

    Control().Fault16("garbage");
    Control().Fault8("garbage");
    SendHex(board16, "58 01 10 00 00 00 00 69");
    SendHex(board8, "FD 02 20 F8 88 5D");
    EXPECT_EQ(ReadHex(board16, 8), "EE EE EE EE EE EE EE EE");
    EXPECT_EQ(ReadHex(board8, 8), "EE EE EE EE EE EE EE EE");
    // Garbage replaces each answer with eight 0xEE bytes, but the all-on command still took
    // effect.
    EXPECT_EQ(Control().State8(), "FF");
}

TEST_F(SimBinary, FloodSendsCountingStatusFramesAndRecordsTheLast) {
    LoopbackSocket board = Connect16();
    // Waits until the simulator has registered the connection before the flood starts.
    WaitForOpen(true, 1);
    EXPECT_EQ(Control().LastFlood16(), "none");
    Control().Set16("00FF");
    // Starting from mask 0x00FF, each flood frame is a status for a mask one higher than the last,
    // from 0x0100. Turning the flood off after 300 ms and draining the socket yields the whole
    // run.
    Control().Fault16("flood:50");
    std::this_thread::sleep_for(300ms);
    Control().Fault16("none");
    const Bytes stream = ReadBytes(board, 1024, 300ms);

    // At least 5 frames, whole frames only. Each must be a status frame with a correct checksum
    // and a mask that counts up by one.
    ASSERT_GE(stream.size(), 5u * 8) << "expected about 15 frames in 300 ms";
    ASSERT_EQ(stream.size() % 8, 0u);
    std::uint16_t expected = 0x0100;
    for (std::size_t offset = 0; offset < stream.size(); offset += 8, ++expected) {
        const Bytes frame(stream.begin() + static_cast<std::ptrdiff_t>(offset),
                          stream.begin() + static_cast<std::ptrdiff_t>(offset + 8));
        const std::uint16_t mask = static_cast<std::uint16_t>(frame[5] << 8 | frame[6]);
        EXPECT_EQ(frame[0], 0x28);
        EXPECT_EQ(mask, expected) << "frame " << offset / 8;
        unsigned sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += frame[static_cast<std::size_t>(i)];
        EXPECT_EQ(frame[7], sum & 0xFF);
    }
    char last[8];
    // The last frame's mask in four uppercase hex digits, which LastFlood16 and the board state
    // must both report.
    std::snprintf(last, sizeof last, "%04X", static_cast<unsigned>(expected - 1));
    EXPECT_EQ(Control().LastFlood16(), last);
    EXPECT_EQ(Control().State16(), last);
}

TEST_F(SimBinary, InjectReachesEveryOpenConnectionAndCountsFollowThem) {
    LoopbackSocket first = Connect16();
    LoopbackSocket second = Connect16();
    LoopbackSocket other = Connect8();
    WaitForOpen(true, 2);
    WaitForOpen(false, 1);

    // Inject16 returns how many connections received the bytes: both 16-relay sockets, and not the
    // 8-relay one.
    EXPECT_EQ(Control().Inject16("28 01 00 00 00 00 01 2A"), 2);
    EXPECT_EQ(ReadHex(first, 8), "28 01 00 00 00 00 01 2A");
    EXPECT_EQ(ReadHex(second, 8), "28 01 00 00 00 00 01 2A");
    EXPECT_EQ(NextEvent(other, 100), LoopbackSocket::Status::TimedOut);

    first.Close();
    WaitForOpen(true, 1);
    // accepted keeps counting after a connection closes; open drops back.
    EXPECT_EQ(Control().Conns16().accepted, 2);
    Control().Set16("FFFF");
    // Reset clears the counters, the log and the state (to 0000), but the open connection stays
    // alive.
    Control().Reset();
    const SimControl::Connections counts = Control().Conns16();
    EXPECT_EQ(counts.accepted, 0);
    EXPECT_EQ(counts.open, 1);
    EXPECT_TRUE(Control().Log16().empty());
    EXPECT_EQ(Control().State16(), "0000");
}

TEST_F(SimBinary, ServesManyConnectionsInTurnAndAtOnce) {
    // Thirty connections one after another, each socket going out of scope at the end of its pass,
    // then five held open at once.
    for (int i = 0; i < 30; ++i) {
        LoopbackSocket board = Connect8();
        SendHex(board, "FD 02 20 01 01 5D");
        ASSERT_EQ(ReadHex(board, 8), "01 01 01 00 00 00 00 00") << "connection " << i;
    }
    std::vector<LoopbackSocket> boards;
    for (int i = 0; i < 5; ++i)
        boards.push_back(Connect16());
    for (auto& board : boards)
        SendHex(board, "58 01 10 00 00 00 00 69");
    for (auto& board : boards)
        EXPECT_EQ(ReadHex(board, 8), "28 01 00 00 00 00 00 29");
    EXPECT_EQ(Control().Conns8().accepted, 30);
    EXPECT_EQ(Control().Conns16().accepted, 5);
}

TEST_F(SimBinary, ControlRefusesBadCommandsWithErrors) {
    // Commands are case-sensitive, need their arguments and check them. For example, set16 rejects
    // 12 and zzzz, and set8 rejects 100.
    for (const char* command :
         {"bogus", "", "fault16 bogus", "fault8 flood:5", "set16 12", "set16 zzzz", "set8 100",
          "inject16 2", "reply8", "state16 now", "RESET"})
        EXPECT_THROW(Control().Command(command), SimControlError) << command;
    // Hex arguments are accepted in either case and reported in uppercase.
    Control().Set16("A5a5");
    EXPECT_EQ(Control().State16(), "A5A5");
    Control().Set8("3c");
    EXPECT_EQ(Control().State8(), "3C");
}

TEST(SimBinaryLifecycle, BadArgumentsExitWithCode2AndUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--board16"},
        {"--board16", "10.1.2.3:3000"},
        {"--control", "127.0.0.1:99999"},
        {"--fault16", "close:x"},
    };
    for (const auto& args : cases) {
        // RunToEnd runs the binary until it exits and returns its exit code and standard error.
        const SimProcess::Exit exit = SimProcess::RunToEnd(args);
        // Argument errors exit with code 2 and print the usage text; --help exits with 0.
        EXPECT_EQ(exit.code, 2) << args[0];
        EXPECT_NE(exit.stderrText.find("usage: velkor-sim"), std::string::npos) << exit.stderrText;
    }
    EXPECT_EQ(SimProcess::RunToEnd({"--help"}).code, 0);
}

TEST(SimBinaryLifecycle, RefuseFromTheCommandLineKeepsThePortForLater) {
    SimProcess process;
    process.Start({"--board16", "off", "--board8", "127.0.0.1:0", "--control", "127.0.0.1:0",
                   "--fault8", "refuse"});
    // The port is bound even while board8 refuses, so it is the same port once refuse is lifted.
    const std::uint16_t port = process.Port("board8");
    ASSERT_NE(port, 0);
    EXPECT_THROW(LoopbackSocket::Connect("127.0.0.1", port, 2000), SimControlError);
    SimControl("127.0.0.1", process.Port("control")).Fault8("none");
    EXPECT_NO_THROW(LoopbackSocket::Connect("127.0.0.1", port, 2000));
}

TEST(SimBinaryLifecycle, TermAndQuitEndCleanlyAndBusyPortsFail) {
    SimProcess first;
    first.Start({"--board16", "127.0.0.1:0", "--board8", "off", "--control", "127.0.0.1:0"});
    // A board set to off has no port, so Port throws.
    EXPECT_THROW(first.Port("board8"), std::runtime_error);

    // Same board port as the running one: cannot listen, exit 1 with a message.
    const SimProcess::Exit clash =
        SimProcess::RunToEnd({"--board16", "127.0.0.1:" + std::to_string(first.Port("board16")),
                              "--board8", "off", "--control", "127.0.0.1:0"});
    // Binding a port that is already in use exits with code 1 and prints cannot bind on standard
    // error.
    EXPECT_EQ(clash.code, 1);
    EXPECT_NE(clash.stderrText.find("cannot bind"), std::string::npos) << clash.stderrText;

    EXPECT_EQ(first.Stop().code, 0);

    SimProcess second;
    second.Start({"--board16", "off", "--board8", "off", "--control", "127.0.0.1:0"});
    // Both Stop and the control quit command end the process with exit code 0.
    SimControl("127.0.0.1", second.Port("control")).Quit();
    EXPECT_EQ(second.Wait().code, 0);
}

} // namespace
