// Velkor16.exe against a sixteen-relay board that misbehaves: refused connects, dropped and reset
// connections, silence, garbage, split and slow answers, and a flood of unasked status frames.
// Each scenario checks what the user sees, that nothing already shown is lost, and that the
// program still works once the board behaves again. Runs in the sandbox.

#include "FaultModes.h"
#include "LongRuns.h"
#include "Narrow.h"
#include "Panels.h"
#include "ProgramTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace e2e;
using namespace e2e::velkor16;
using namespace std::chrono_literals;
using namespace reliability;

namespace {

const Programs kPrograms{VELKOR16_EXE, ""};

// The board's relays before each fault (9 and 16 on), and after the click on relay 1 that the
// faulty board receives; the window shows the first when the fault begins.
constexpr uint16_t kBefore = 0x8100;
constexpr uint16_t kAfterClick = 0x8101;
constexpr char kRelay1OnFrame[] = "rx 58 01 12 00 00 00 01 6C";
constexpr char kAfterClickStatus[] = "tx 28 01 00 00 00 81 01 AB";
// What the board is set to once it behaves again, to show a fresh answer arriving.
constexpr uint16_t kRecovered = 0x00FF;

class BadBoard16 : public ProgramTest {
protected:
    BadBoard16() : ProgramTest(VELKOR16_EXE, kPanel) {}

    // The board reports `mask` on a Refresh, and the window shows it.
    void ShowStatus(uint16_t mask) {
        sim_.Set16(MaskHex(mask));
        ASSERT_TRUE(program_->ClickAndWait(kRefresh));
        ASSERT_TRUE(WaitForCaptions(CaptionsFor(mask))) << "showing " << Narrow(Captions());
    }

    // Once the board behaves again: a Refresh reaches it and its answer shows.
    void ExpectWorksAgain() {
        EXPECT_TRUE(program_->Running());
        const std::string query = "rx 58 01 10 00 00 00 00 69";
        const int queries = TimesLogged(query);
        ShowStatus(kRecovered);
        EXPECT_EQ(TimesLogged(query), queries + 1);
    }
};

TEST_F(BadBoard16, RefusedConnectSaysFailAndKeepsWhatWasShown) {
    Connect();
    ShowStatus(kBefore);
    ASSERT_TRUE(program_->ClickAndWait(kConnect));
    ASSERT_EQ(program_->Text(kConnect), L"Connect");

    sim_.Fault16("refuse");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ClickExpectingBox(kConnect, L"Connet fail");
        EXPECT_EQ(program_->Text(kConnect), L"Connect");
    }
    ClickExpectingBox(kRelay1, L"Send fail");
    EXPECT_EQ(Captions(), CaptionsFor(kBefore));
    EXPECT_EQ(sim_.Conns16().accepted, 1);

    sim_.Fault16("none");
    Connect();
    ExpectWorksAgain();
}

// The board drops the connection on the frame of a click: no message, and a new connection works.
class LostConnection16 : public BadBoard16, public ::testing::WithParamInterface<LostConnection> {};

TEST_P(LostConnection16, NoMessageCloseStaysCaptionsStayAndReconnectWorks) {
    Connect();
    ShowStatus(kBefore);

    sim_.Fault16(GetParam().fault);
    ASSERT_TRUE(program_->ClickAndWait(kRelay1));
    ASSERT_TRUE(WaitForOpenConnections(0));
    EXPECT_EQ(program_->BoxWithin(kBriefly), std::nullopt) << "a loss shows no message";
    EXPECT_EQ(program_->Text(kConnect), L"Close");
    EXPECT_EQ(Captions(), CaptionsFor(kBefore));
    EXPECT_TRUE(program_->Responsive());

    // The platform reports the board's close only as a close event, which changes nothing, so
    // the window may still take itself for connected and send into the dead connection. The one
    // message a relay click may give is "Send fail"; either way the program goes on.
    ASSERT_TRUE(program_->Click(RelayId(2)));
    if (const auto box = program_->BoxWithin(kBriefly)) {
        EXPECT_EQ(*box, L"Send fail");
    }
    EXPECT_TRUE(program_->Responsive());
    EXPECT_EQ(Captions(), CaptionsFor(kBefore));

    // Close turns back to Connect without a word, and a new connection works.
    ASSERT_TRUE(program_->ClickAndWait(kConnect));
    EXPECT_EQ(program_->Text(kConnect), L"Connect");
    EXPECT_EQ(program_->BoxWithin(kBriefly), std::nullopt);
    sim_.Fault16("none");
    Connect();
    ExpectWorksAgain();
}

INSTANTIATE_TEST_SUITE_P(Modes, LostConnection16, ::testing::ValuesIn(kLostConnections),
                         ModeName());

// The board takes the click's frame (and switches relay 1 on) but answers it badly or late.
enum class Shows {
    Before,        // the captions stay as they were
    Board,         // the captions follow the board's answer
    BeforeOrBoard, // either, but never a state the board did not report
};

struct AnsweringFault {
    const char* name;
    const char* fault;
    const char* settledOnce; // the log line after which the outcome is final; null: at once
    Shows shows;
};

void PrintTo(const AnsweringFault& mode, std::ostream* out) {
    *out << mode.fault;
}

class AnsweringFault16 : public BadBoard16, public ::testing::WithParamInterface<AnsweringFault> {};

TEST_P(AnsweringFault16, ShowsOnlyWhatTheBoardReportedAndWorksAgain) {
    const AnsweringFault& mode = GetParam();
    Connect();
    ShowStatus(kBefore);

    sim_.Fault16(mode.fault);
    ASSERT_TRUE(program_->ClickAndWait(kRelay1));
    ASSERT_TRUE(sim_.WaitForLog16(kRelay1OnFrame, 5000)) << "the click did not reach the board";

    // Watch the captions until the outcome is final; every read is answered at once and shows
    // either what was shown before or what the board reported. The two differ in relay 1 only,
    // so a sample taken while the window rewrites its captions still shows one of them.
    const auto before = CaptionsFor(kBefore);
    const auto board = CaptionsFor(kAfterClick);
    std::optional<std::vector<std::wstring>> falseState;
    int unanswered = 0;
    std::optional<std::chrono::steady_clock::time_point> settled;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<std::wstring> shown;
        for (int id = kRelay1; id <= kRelayAll; ++id) {
            const auto text = program_->TextWithin(id, kResponsive);
            unanswered += text ? 0 : 1;
            shown.push_back(text.value_or(L"<no answer>"));
        }
        if (shown != before && shown != board && !falseState)
            falseState = shown;
        if (!settled && (mode.settledOnce == nullptr || Logged(mode.settledOnce)))
            settled = std::chrono::steady_clock::now();
        if (settled && std::chrono::steady_clock::now() - *settled > kBriefly)
            break;
        Sleep(20);
    }
    ASSERT_TRUE(settled) << "the board never sent " << mode.settledOnce;
    EXPECT_EQ(unanswered, 0) << "caption reads went unanswered";
    EXPECT_EQ(falseState, std::nullopt)
        << "shown, though the board never reported it: " << Narrow(*falseState);

    const auto shown = Captions();
    switch (mode.shows) {
    case Shows::Before:
        EXPECT_EQ(shown, before);
        break;
    case Shows::Board:
        EXPECT_EQ(shown, board);
        break;
    case Shows::BeforeOrBoard:
        EXPECT_TRUE(shown == before || shown == board) << Narrow(shown);
        break;
    }
    EXPECT_EQ(program_->BoxWithin(kBriefly), std::nullopt);
    EXPECT_EQ(program_->Text(kConnect), L"Close");

    sim_.Fault16("none");
    ExpectWorksAgain();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AnsweringFault16,
    ::testing::Values(
        AnsweringFault{"Silent", "silent", nullptr, Shows::Before},
        // EE... is no status frame: a report, which the window does not show.
        AnsweringFault{"Garbage", "garbage", "tx EE EE EE EE EE EE EE EE", Shows::Before},
        // Pieces of 3, 3 and 2 bytes, each read on its own: none holds the relay bytes whole.
        AnsweringFault{"SplitReplies", "split:3:150", kAfterClickStatus, Shows::BeforeOrBoard},
        AnsweringFault{"SlowReplies", "delay:1500", kAfterClickStatus, Shows::Board}),
    ModeName());

// Short versions of the long runs (longrun.sh runs the full ones).
class ShortRuns16 : public ::testing::Test {
protected:
    void Expect(const RunReport& report) {
        std::printf("%s\n", Summary(report).c_str());
        EXPECT_TRUE(report.Passed()) << report.run << ": " << report.failure;
    }
    SimControl sim_;
};

TEST_F(ShortRuns16, StatusFlood) {
    Expect(RunStatusFlood16(kPrograms, sim_, 1000, 3s));
}

TEST_F(ShortRuns16, ConnectCloseCycles) {
    Expect(RunConnectCloseCycles16(kPrograms, sim_, 50));
}

TEST_F(ShortRuns16, RefusedConnects) {
    Expect(RunRefusedConnects16(kPrograms, sim_, 50));
}

} // namespace
