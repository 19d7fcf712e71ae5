/*
 * Tests the eight-relay exchange: the six-byte command frame, reply parsing, and
 * ExchangeRelayFrame run over a real loopback TCP pair against a board scripted on its own thread.
 * The board reads command frames, writes chosen reply bytes in chunks with pauses so the client's
 * receives come back short, and can close or reset its end. An exchange that waits for bytes never
 * sent fails on the client's receive timeout instead of hanging. Each test joins the board before
 * checking the frames it recorded.
 */
#include "core8/RelayExchange.h"

#include "LoopbackSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

// Found by argument-dependent lookup, so it lives beside RelayReply.
void PrintTo(const RelayReply& r, std::ostream* os) {
    *os << "(relay code " << int(r.relayCode) << ", state " << int(r.state) << ')';
}

namespace {

using Bytes = std::vector<uint8_t>;

// Every frame is FD 02 20, then the relay code, the value and 5D. Relay 3 on gives FD 02 20 03 01
// 5D, and All uses code 0xF8 with 0x88 or 0x80.
TEST(RelayExchange, CommandFrameIsSixFixedBytesAroundCodeAndValue) {
    const struct {
        uint8_t relayCode, value;
        Frame8 expected;
    } cases[] = {
        {3, 1, {0xFD, 0x02, 0x20, 0x03, 0x01, 0x5D}},
        {8, 0, {0xFD, 0x02, 0x20, 0x08, 0x00, 0x5D}},
        {RELAY_CODE_ALL, ALL_ON, {0xFD, 0x02, 0x20, 0xF8, 0x88, 0x5D}},
        {RELAY_CODE_ALL, ALL_OFF, {0xFD, 0x02, 0x20, 0xF8, 0x80, 0x5D}},
        {0, 0xFF, {0xFD, 0x02, 0x20, 0x00, 0xFF, 0x5D}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeCommandFrame(c.relayCode, c.value), c.expected)
            << "relay code " << int(c.relayCode) << ", value " << int(c.value);
}

// Byte 1 becomes the relay code and byte 2 the state. Byte 0 and anything past byte 2 are ignored,
// code 9 is not rejected, and fewer than three bytes give no reply.
TEST(RelayExchange, ReplyIsBytes1And2OnlyOnceThreeBytesArrived) {
    const uint8_t full[8] = {0x00, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    const uint8_t noisy[8] = {0xAB, 0x05, 0x01, 0xCD, 0xEF, 0x12, 0x34, 0x56};
    const uint8_t allCode[3] = {0x00, 0xF8, 0x80};
    const uint8_t outOfRange[3] = {0x00, 0x09, 0x07};
    EXPECT_EQ(ParseRelayReply(full, 8), (RelayReply{5, 1}));
    EXPECT_EQ(ParseRelayReply(noisy, 8), (RelayReply{5, 1}));
    EXPECT_EQ(ParseRelayReply(full, 3), (RelayReply{5, 1}));
    EXPECT_EQ(ParseRelayReply(allCode, 3), (RelayReply{0xF8, 0x80}));
    EXPECT_EQ(ParseRelayReply(outOfRange, 3), (RelayReply{9, 7}));
    EXPECT_EQ(ParseRelayReply(full, 2), std::nullopt);
    EXPECT_EQ(ParseRelayReply(full, 1), std::nullopt);
    EXPECT_EQ(ParseRelayReply(full, 0), std::nullopt);
}

// The board side of a loopback connection, scripted per test on its own thread. It records every
// command frame it reads so the test thread can check them after the board has finished.
class ScriptedBoard {
public:
    // Holds only a reference, so the socket must outlive the board. Each test declares the board
    // after its pair, so the board is destroyed first.
    explicit ScriptedBoard(LoopbackStream& socket) : socket_(socket) {}
    // Joining on destruction keeps the thread from outliving the test's sockets when Join was not
    // reached.
    ~ScriptedBoard() { Join(); }

    void Run(std::function<void(ScriptedBoard&)> script) {
        thread_ = std::thread([this, script] { script(*this); });
    }
    void Join() {
        if (thread_.joinable())
            thread_.join();
    }

    // Records a frame only when all six bytes arrive. If the stream ends first, nothing is
    // recorded, and the tests' checks of frames show the gap.
    void ReadFrame() {
        Bytes frame;
        if (socket_.ReceiveExactly(frame, 6))
            frames.push_back(frame);
    }
    void Write(const Bytes& bytes) { socket_.SendAll(bytes); }
    // Long enough for the client's receive to return what came so far before more arrives.
    static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }
    LoopbackStream& Socket() { return socket_; }

    // Filled on the board thread and read by the test only after Join, which orders the two.
    std::vector<Bytes> frames;

private:
    LoopbackStream& socket_;
    std::thread thread_;
};

const Bytes RELAY5_ON_FRAME = {0xFD, 0x02, 0x20, 0x05, 0x01, 0x5D};

TEST(RelayExchange, SendsTheFrameAndReadsTheReply) {
    auto pair = ConnectLoopbackPair();
    ScriptedBoard board(pair.peer);
    board.Run([](ScriptedBoard& b) {
        b.ReadFrame();
        b.Write({0x00, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00});
    });

    EXPECT_EQ(ExchangeRelayFrame(pair.client, 5, 1), (RelayReply{5, 1}));
    board.Join();
    EXPECT_EQ(board.frames, std::vector<Bytes>{RELAY5_ON_FRAME});
}

TEST(RelayExchange, ShortReceivesAreCompletedByFurtherReceives) {
    // Each split spreads the reply over several writes, so the exchange must keep receiving until
    // byte 2 has arrived.
    const std::vector<std::vector<Bytes>> splits = {
        {{0x00}, {0x05, 0x01}},
        {{0x00, 0x05}, {0x01}},
        {{0x00}, {0x05}, {0x01}},
        {{0x00}, {0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& chunks : splits) {
        SCOPED_TRACE(testing::Message()
                     << chunks.size() << " chunks, first of " << chunks.front().size());
        auto pair = ConnectLoopbackPair();
        ScriptedBoard board(pair.peer);
        board.Run([&chunks](ScriptedBoard& b) {
            b.ReadFrame();
            for (const auto& chunk : chunks) {
                b.Write(chunk);
                ScriptedBoard::Pause();
            }
        });
        EXPECT_EQ(ExchangeRelayFrame(pair.client, 5, 1), (RelayReply{5, 1}));
        board.Join();
        EXPECT_EQ(board.frames.size(), 1u);
    }
}

// The first exchange takes at most eight bytes in all, so of eleven written, the last three (00 07
// 00) stay in the socket. The second exchange then parses them as relay code 7 and state 0, though
// it asked about relay 2.
TEST(RelayExchange, BytesBeyondEightAreLeftForTheNextExchange) {
    const struct {
        const char* what;
        std::vector<Bytes> firstReply; // chunks written after the first command
    } cases[] = {
        // One receive takes at most eight bytes; the other three are stale.
        {"8-byte reply with stale bytes", {{0x00, 0x05, 0x01, 0, 0, 0, 0, 0, 0x00, 0x07, 0x00}}},
        // After a 1-byte receive, the next one asks for at most seven.
        {"short receive then ten bytes", {{0x00}, {0x05, 0x01, 0, 0, 0, 0, 0, 0x00, 0x07, 0x00}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pair = ConnectLoopbackPair();
        ScriptedBoard board(pair.peer);
        board.Run([&c](ScriptedBoard& b) {
            b.ReadFrame();
            for (const auto& chunk : c.firstReply) {
                b.Write(chunk);
                ScriptedBoard::Pause();
            }
            b.ReadFrame(); // the second command gets no reply of its own
        });

        EXPECT_EQ(ExchangeRelayFrame(pair.client, 5, 1), (RelayReply{5, 1}));
        // The second exchange reads its relay code and state from the stale bytes.
        EXPECT_EQ(ExchangeRelayFrame(pair.client, 2, 1), (RelayReply{7, 0}));
        board.Join();
        EXPECT_EQ(board.frames,
                  (std::vector<Bytes>{RELAY5_ON_FRAME, {0xFD, 0x02, 0x20, 0x02, 0x01, 0x5D}}));
    }
}

// Fewer than three bytes and then a close give a receive of 0, and a reset gives a failing
// receive; either way the exchange returns no reply.
TEST(RelayExchange, NoReplyWhenTheConnectionEndsOrFailsBeforeThreeBytes) {
    const struct {
        const char* what;
        Bytes sentFirst;
        bool reset;
    } cases[] = {
        {"closed", {}, false},
        {"closed after 1 byte", {0x00}, false},
        {"closed after 2 bytes", {0x00, 0x05}, false},
        {"reset", {}, true},
        {"reset after 2 bytes", {0x00, 0x05}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pair = ConnectLoopbackPair();
        ScriptedBoard board(pair.peer);
        board.Run([&c](ScriptedBoard& b) {
            b.ReadFrame();
            if (!c.sentFirst.empty()) {
                b.Write(c.sentFirst);
                ScriptedBoard::Pause();
            }
            // Reset aborts with a reset, so the client's next receive fails instead of seeing an
            // orderly end.
            if (c.reset)
                b.Socket().Reset();
            else
                b.Socket().Close();
        });
        EXPECT_EQ(ExchangeRelayFrame(pair.client, 5, 1), std::nullopt);
        board.Join();
        // The board read the frame before closing, so the command itself got through.
        EXPECT_EQ(board.frames, std::vector<Bytes>{RELAY5_ON_FRAME});
    }
}

TEST(RelayExchange, AFailedSendStillReceivesTheReply) {
    auto pair = ConnectLoopbackPair();
    pair.client.ShutdownSend(); // every send from now on fails
    ScriptedBoard board(pair.peer);
    // ShutdownSend has already sent the client's end of stream, so WaitForEnd returns true before
    // the exchange starts and the board writes the reply. The exchange's send fails, yet it still
    // receives 05 01 as relay 5, state 1.
    board.Run([](ScriptedBoard& b) {
        if (b.Socket().WaitForEnd())
            b.Write({0x00, 0x05, 0x01});
    });
    EXPECT_EQ(ExchangeRelayFrame(pair.client, 5, 1), (RelayReply{5, 1}));
    board.Join();
    // No frame is recorded because the board never calls ReadFrame and the failed send delivered
    // nothing.
    EXPECT_TRUE(board.frames.empty());
}

} // namespace
