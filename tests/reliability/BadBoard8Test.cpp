// Velkor.exe against an eight-relay board that misbehaves: refused connects, dropped and reset
// connections, silence, garbage, split and slow replies, and bytes sent unasked. Each scenario
// checks what the user sees, that nothing already shown is lost, and that the program is still
// alive and answering afterwards. Runs in the sandbox.

#include "FaultModes.h"
#include "LongRuns.h"
#include "Narrow.h"
#include "Panels.h"
#include "ProgramTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace e2e;
using namespace e2e::velkor8;
using namespace std::chrono_literals;
using namespace reliability;

namespace {

const Programs kPrograms{"", VELKOR_EXE};

// Relay 1 on, shown before each fault. With fewer than eight relays on, All stays Off.
constexpr uint8_t kBefore = 0x01;

// The board's reply to the click on relay 3, logged once its last byte has left.
constexpr char kRelay3Reply[] = "tx 01 03 01 00 00 00 00 00";

std::string RelayOnFrame(int relay) {
    return "rx FD 02 20 0" + std::to_string(relay) + " 01 5D";
}

class BadBoard8 : public ProgramTest {
protected:
    BadBoard8() : ProgramTest(VELKOR_EXE, kPanel) {}

    // A relay click whose exchange ends (with or without a reply) and shows no box.
    void Exchange(int relay) {
        ASSERT_TRUE(program_->ClickAndWait(RelayId(relay), kExchangeLimit)) << "relay " << relay;
        EXPECT_EQ(program_->BoxWithin(0ms), std::nullopt) << "relay " << relay;
    }

    // The board reads the frame that switches `relay` on, now or within a moment: an exchange
    // that finds an earlier reply waiting ends before the board has even read its frame.
    bool Reached(int relay) { return sim_.WaitForLog8(RelayOnFrame(relay), 5000); }

    // Connected, with relay 1 switched on through an ordinary exchange.
    void ConnectAndShowBefore() {
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_NO_FATAL_FAILURE(Exchange(1));
        ASSERT_EQ(Captions(), CaptionsFor(kBefore, false));
    }
};

TEST_F(BadBoard8, RefusedConnectSaysFailThenAConnectionWorks) {
    sim_.Fault8("refuse");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ClickExpectingBox(kConnect, L"Connet fail");
        ClickExpectingBox(RelayId(2), L"No connection.");
    }
    EXPECT_EQ(Captions(), CaptionsFor(0x00, false));
    EXPECT_EQ(sim_.Conns8().accepted, 0);

    sim_.Fault8("none");
    Connect();
    Exchange(2);
    EXPECT_TRUE(Reached(2));
    EXPECT_EQ(Captions(), CaptionsFor(0x02, false));
}

// The board drops the connection on the frame of a click, without acting on it or answering.
// The window keeps taking itself for connected (it cannot reconnect until restarted): every click
// ends at once without a reply or a message, and Connect does nothing.
class LostConnection8 : public BadBoard8, public ::testing::WithParamInterface<LostConnection> {};

TEST_P(LostConnection8, ClicksEndSilentlyAndTheCaptionsStay) {
    ConnectAndShowBefore();

    sim_.Fault8(GetParam().fault);
    Exchange(3);
    EXPECT_TRUE(Reached(3)) << "the frame the board closed on";
    ASSERT_TRUE(WaitForOpenConnections(0));
    EXPECT_EQ(program_->BoxWithin(kBriefly), std::nullopt) << "a loss shows no message";

    for (int id : {RelayId(3), RelayId(8), kRelayAll, kConnect}) {
        SCOPED_TRACE(id);
        // Well inside the reply time-out: a dead connection ends the exchange at once.
        EXPECT_TRUE(program_->ClickAndWait(id, 4000ms));
        EXPECT_EQ(program_->BoxWithin(0ms), std::nullopt);
    }
    EXPECT_EQ(program_->BoxWithin(kBriefly), std::nullopt);
    EXPECT_EQ(Captions(), CaptionsFor(kBefore, false));
    EXPECT_EQ(sim_.Conns8().accepted, 1) << "Connect stays ignored";
    EXPECT_TRUE(program_->Responsive());
    EXPECT_TRUE(program_->Running());
}

INSTANTIATE_TEST_SUITE_P(Modes, LostConnection8, ::testing::ValuesIn(kLostConnections), ModeName());

// The board takes the click on relay 3 (and switches it on) but answers badly or late; then it
// answers whole again and the next clicks reach it.
struct AnsweringFault {
    const char* name;
    const char* fault;
    const char* settledOnce;         // the log line after which nothing more arrives; null: at once
    uint8_t shownAfterClick;         // relays shown on after the click on relay 3
    const char* recoveryFault;       // how the board answers afterwards
    std::vector<int> recoveryClicks; // relays clicked then, each once its predecessor's reply left
    uint8_t shownAtEnd;              // relays shown on after those clicks
};

std::string RelayOnReply(int relay) {
    return "tx 01 0" + std::to_string(relay) + " 01 00 00 00 00 00";
}

void PrintTo(const AnsweringFault& mode, std::ostream* out) {
    *out << mode.fault;
}

class AnsweringFault8 : public BadBoard8, public ::testing::WithParamInterface<AnsweringFault> {};

TEST_P(AnsweringFault8, ShowsWhatTheRepliesSayAndWorksAgain) {
    const AnsweringFault& mode = GetParam();
    ConnectAndShowBefore();

    sim_.Fault8(mode.fault);
    Exchange(3);
    EXPECT_TRUE(Reached(3));
    EXPECT_EQ(Captions(), CaptionsFor(mode.shownAfterClick, false));
    EXPECT_TRUE(program_->Responsive());
    if (mode.settledOnce != nullptr) {
        ASSERT_TRUE(sim_.WaitForLog8(mode.settledOnce, 10000)) << mode.settledOnce;
    }
    Sleep(static_cast<DWORD>(kBriefly.count())); // let the last bytes land

    sim_.Fault8(mode.recoveryFault);
    for (int relay : mode.recoveryClicks) {
        Exchange(relay);
        EXPECT_TRUE(Reached(relay)) << "relay " << relay << " did not reach the board";
        EXPECT_TRUE(sim_.WaitForLog8(RelayOnReply(relay), 10000)) << "relay " << relay;
    }
    EXPECT_EQ(Captions(), CaptionsFor(mode.shownAtEnd, false)) << Narrow(Captions());
    EXPECT_TRUE(program_->Running());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AnsweringFault8,
    ::testing::Values(
        // No reply within the time-out: nothing changes; relay 3 is on at the board all the same.
        AnsweringFault{"Silent", "silent", nullptr, 0x01, "none", {5}, 0x11},
        // EE EE ... names no relay.
        AnsweringFault{"Garbage", "garbage", "tx EE EE EE EE EE EE EE EE", 0x01, "none", {5}, 0x11},
        // Pieces of 3, 3 and 2 bytes: the first holds relay code and state; the rest of the reply
        // (zeros, naming no relay) is what relay 5's exchange reads, so relay 5's own reply is
        // read by relay 6's exchange. Relay 5's reply comes late, so that its exchange surely
        // reads the rest alone.
        AnsweringFault{
            "SplitReplies", "split:3:150", kRelay3Reply, 0x05, "delay:1000", {5, 6}, 0x15},
        AnsweringFault{"SlowReplies", "delay:2000", kRelay3Reply, 0x05, "none", {5}, 0x15}),
    ModeName());

// The eight-relay board only answers (the simulator's flood is the sixteen-relay board's), so the
// unasked bytes here ride behind a reply: the next exchange reads them as its own reply, and its
// own reply waits for the exchange after.
TEST_F(BadBoard8, UnaskedBytesAreReadByTheNextExchange) {
    ConnectAndShowBefore();
    sim_.Reply8("01 02 01 00 00 00 00 00 01 06 01 00 00 00 00 00");
    Exchange(2);
    EXPECT_EQ(Captions(), CaptionsFor(0x03, false));
    Exchange(3);
    EXPECT_EQ(Captions(), CaptionsFor(0x23, false)) << "relay 6 from the unasked bytes";
    Exchange(4);
    EXPECT_EQ(Captions(), CaptionsFor(0x27, false)) << "relay 3 from its late reply";
    for (int relay : {2, 3, 4}) {
        EXPECT_TRUE(Reached(relay)) << relay;
    }
}

// A short version of the long run (longrun.sh runs the full one).
TEST(ShortRuns8, Exchanges) {
    SimControl sim;
    const RunReport report = RunExchanges8(kPrograms, sim, 500);
    std::printf("%s\n", Summary(report).c_str());
    EXPECT_TRUE(report.Passed()) << report.run << ": " << report.failure;
}

} // namespace
