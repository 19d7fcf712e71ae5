// Velkor.exe against the simulated eight-relay board: the real program, driven through its window
// as a user would, with the board's frame log as the witness of what went on the wire.
// Runs in the sandbox: the board listens on 192.168.1.4:30000, its control port on 127.0.0.1:3999.

#include "Panels.h"
#include "ProgramTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace e2e;
using namespace e2e::velkor8;
using namespace std::chrono_literals;
using namespace uidriver;

namespace {

const std::vector<std::wstring> kAllOff = CaptionsFor(0x00, false);

class VelkorEndToEnd : public ProgramTest {
protected:
    VelkorEndToEnd() : ProgramTest(VELKOR_EXE, kPanel) {}

    // A click that runs one exchange; returns once the window has applied the reply.
    void Exchange(int id) {
        ASSERT_TRUE(program_->ClickAndWait(id, kExchangeLimit)) << "click on " << id;
    }
};

TEST_F(VelkorEndToEnd, StartsShowingAddressPortAndNineOffCaptions) {
    EXPECT_FALSE(program_->StartedMinimised());
    EXPECT_FALSE(IsMinimised(Window()));
    EXPECT_EQ(Text(kEditIp), L"192.168.1.4");
    EXPECT_EQ(Text(kEditPort), L"30000");
    for (int id : {kEditIp, kEditPort})
        EXPECT_TRUE(GetWindowLongW(GetDlgItem(Window(), id), GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(Text(kConnect), L"Connect");
    EXPECT_EQ(Captions(), kAllOff);
    EXPECT_EQ(sim_.Conns8().accepted, 0) << "connecting happens only on a click";
    EXPECT_TRUE(TakeScreenshot(L"velkor-start").has_value());
}

// The colour of a point of the window's client area as the screen shows it.
COLORREF ScreenPixel(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

TEST_F(VelkorEndToEnd, ClientAreaIsWhiteAlsoAfterMinimiseAndRestore) {
    const RECT client = ClientRect(Window()).value_or(RECT{});
    ASSERT_GT(client.right, 20);
    // Corners and the middle of the bottom edge: no control lies there.
    const POINT spots[] = {{4, 4},
                           {client.right - 5, 4},
                           {4, client.bottom - 5},
                           {client.right / 2, client.bottom - 5}};
    const auto allWhite = [&] {
        for (const POINT& spot : spots)
            if (ScreenPixel(Window(), spot.x, spot.y) != RGB(255, 255, 255))
                return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil(allWhite, 3000ms));

    ASSERT_TRUE(ShowWindowAsync(Window(), SW_MINIMIZE));
    ASSERT_TRUE(WaitUntil([&] { return IsMinimised(Window()); }, kDefaultTimeout));
    ASSERT_TRUE(Restore(Window()));
    EXPECT_TRUE(WaitUntil(allWhite, 3000ms)) << "white again after restoring";
    EXPECT_EQ(Text(kRelay1), L"Relay-1 Off");
}

TEST_F(VelkorEndToEnd, BeforeConnectEveryRelayClickSaysNoConnection) {
    for (int id : {kRelay1, RelayId(8), kRelayAll}) {
        SCOPED_TRACE(id);
        ClickExpectingBox(id, L"No connection.");
    }
    EXPECT_EQ(Captions(), kAllOff);
    EXPECT_EQ(sim_.Conns8().accepted, 0);
}

TEST_F(VelkorEndToEnd, TwoQuickConnectClicksMakeOneConnectionAndOneBox) {
    ASSERT_TRUE(program_->Click(kConnect));
    ASSERT_TRUE(program_->Click(kConnect));
    const HWND box = program_->FindBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), L"Connet sucessful.");
    ExpectSystemModalOkBox(box);
    ASSERT_TRUE(PressOk(box));
    EXPECT_EQ(program_->BoxWithin(kBriefly), std::nullopt) << "a second box";
    EXPECT_TRUE(WaitForOpenConnections(1));
    EXPECT_EQ(sim_.Conns8().accepted, 1);

    // Connected: Connect does nothing more, and its caption never changes.
    ClickExpectingSilence(kConnect);
    EXPECT_EQ(Text(kConnect), L"Connect");
    EXPECT_EQ(sim_.Conns8().accepted, 1);
    EXPECT_TRUE(ReceivedFrames().empty()) << "connecting sends nothing";
}

TEST_F(VelkorEndToEnd, RefusedConnectionFailsThenRetrySucceeds) {
    sim_.Fault8("refuse");
    ClickExpectingBox(kConnect, L"Connet fail");
    ClickExpectingBox(kRelay1, L"No connection.");

    sim_.Fault8("none");
    Connect();
    EXPECT_EQ(sim_.Conns8().accepted, 1);
    Exchange(kRelay1);
    EXPECT_EQ(Captions(), CaptionsFor(0x01, false));
}

TEST_F(VelkorEndToEnd, ClicksSendExactlyTheirFrames) {
    Connect();
    Exchange(RelayId(3));
    EXPECT_EQ(Captions(), CaptionsFor(0x04, false)) << "one on: the tally keeps All off";
    Exchange(RelayId(8));
    EXPECT_EQ(Captions(), CaptionsFor(0x84, false));
    Exchange(RelayId(8));
    EXPECT_EQ(Captions(), CaptionsFor(0x04, false));
    Exchange(kRelayAll);
    EXPECT_EQ(Captions(), CaptionsFor(0xFF, true));
    Exchange(kRelayAll);
    EXPECT_EQ(Captions(), kAllOff);

    const std::vector<std::string> expected{
        "rx FD 02 20 03 01 5D", // relay 3 on
        "rx FD 02 20 08 01 5D", // relay 8 on
        "rx FD 02 20 08 00 5D", // relay 8 off
        "rx FD 02 20 F8 88 5D", // all on
        "rx FD 02 20 F8 80 5D", // all off
    };
    EXPECT_EQ(ReceivedFrames(), expected);
}

TEST_F(VelkorEndToEnd, TheReplyDecidesWhichCaptionChanges) {
    Connect();
    // The board answers a click on relay 2 with a report on relay 6.
    sim_.Reply8("01 06 01 00 00 00 00 00");
    Exchange(RelayId(2));
    EXPECT_EQ(Text(RelayId(6)), L"Relay-6 On");
    EXPECT_EQ(Text(RelayId(2)), L"Relay-2 Off");
    EXPECT_EQ(ReceivedFrames().back(), "rx FD 02 20 02 01 5D");

    // A reply that names no relay changes nothing.
    sim_.Reply8("01 09 01 00 00 00 00 00");
    Exchange(kRelay1);
    EXPECT_EQ(Captions(), CaptionsFor(0x20, false));
}

TEST_F(VelkorEndToEnd, AllFollowsTheRelaysOnlyWhenAllEightAgree) {
    Connect();
    for (int relay = 1; relay <= 8; ++relay) {
        Exchange(RelayId(relay));
        EXPECT_EQ(Text(kRelayAll), relay < 8 ? L"Relay-All Off" : L"Relay-All On") << relay;
    }
    EXPECT_EQ(Captions(), CaptionsFor(0xFF, true));
    EXPECT_TRUE(TakeScreenshot(L"velkor-all-on").has_value());

    Exchange(RelayId(3));
    EXPECT_EQ(Captions(), CaptionsFor(0xFB, true)) << "mixed: All keeps what it showed";
    Exchange(kRelayAll);
    EXPECT_EQ(ReceivedFrames().back(), "rx FD 02 20 F8 80 5D") << "All showing On switches off";
    EXPECT_EQ(Captions(), kAllOff);
    EXPECT_EQ(sim_.State8(), "00");
}

TEST_F(VelkorEndToEnd, SilentBoardTimesOutWithoutChangeAndTheWindowGoesOn) {
    Connect();
    sim_.Fault8("silent");
    const auto start = std::chrono::steady_clock::now();
    ClickExpectingSilence(kRelay1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 4500ms) << "the click waits for the reply time-out";
    EXPECT_EQ(Captions(), kAllOff) << "no reply, no change";

    // Responsive again: a caption read with a short time-out is answered.
    DWORD_PTR length = 0;
    EXPECT_TRUE(SendMessageTimeoutW(GetDlgItem(Window(), kRelay1), WM_GETTEXTLENGTH, 0, 0,
                                    SMTO_ABORTIFHUNG, 300, &length));
    EXPECT_EQ(length, RelayCaption(1, false).size());

    // A silent board sent nothing late, so the next exchange reads its own reply.
    sim_.Fault8("none");
    Exchange(kRelay1);
    EXPECT_EQ(Captions(), CaptionsFor(0x01, false));
    EXPECT_TRUE(TakeScreenshot(L"velkor-after-silence").has_value());
}

TEST_F(VelkorEndToEnd, LateReplyIsReadByTheNextExchange) {
    Connect();
    sim_.Fault8("delay:5600");
    ClickExpectingSilence(kRelay1);
    EXPECT_EQ(Captions(), kAllOff) << "the reply came after the time-out";
    ASSERT_TRUE(sim_.WaitForLog8("tx 01 01 01 00 00 00 00 00", 3000)) << "the late reply was sent";

    // Relay 2's exchange takes relay 1's late reply; relay 2's own waits for the next one.
    sim_.Fault8("none");
    Exchange(RelayId(2));
    EXPECT_EQ(Captions(), CaptionsFor(0x01, false));
    Exchange(RelayId(2));
    EXPECT_EQ(Captions(), CaptionsFor(0x03, false));
}

TEST_F(VelkorEndToEnd, DroppedConnectionMakesClicksDoNothing) {
    Connect();
    Exchange(kRelay1);
    ASSERT_EQ(Captions(), CaptionsFor(0x01, false));

    // The board closes the connection on the next frame, without acting on it or answering.
    sim_.Fault8("close:1");
    ClickExpectingSilence(RelayId(2));
    ASSERT_TRUE(WaitForOpenConnections(0));
    for (int id : {RelayId(2), kRelay1, kRelayAll}) {
        SCOPED_TRACE(id);
        ClickExpectingSilence(id);
    }
    EXPECT_EQ(Captions(), CaptionsFor(0x01, false));

    // Still "connected" as far as the window knows: Connect does nothing.
    sim_.Fault8("none");
    ClickExpectingSilence(kConnect);
    EXPECT_EQ(sim_.Conns8().accepted, 1);
}

} // namespace
