// Velkor16.exe against the simulated sixteen-relay board: the real program, driven through its
// window like a user would, with the board's frame log as the witness of what went on the wire.
// Runs in the sandbox: the board listens on 192.168.1.4:3000, its control port on 127.0.0.1:3999.

#include "Panels.h"
#include "ProgramTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace e2e;
using namespace e2e::velkor16;
using namespace uidriver;

namespace {

BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
    reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(WindowText(child).value_or(L""));
    return TRUE;
}

std::vector<std::wstring> ChildTexts(HWND parent) {
    std::vector<std::wstring> texts;
    EnumChildWindows(parent, CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

class Velkor16EndToEnd : public ProgramTest {
protected:
    Velkor16EndToEnd() : ProgramTest(VELKOR16_EXE, kPanel) {}

    // A click whose frame the board answers; returns once the answer is on the buttons.
    void ClickAndAwaitStatus(int id, uint16_t resultingMask) {
        ASSERT_TRUE(program_->Click(id));
        ASSERT_TRUE(WaitForCaptions(CaptionsFor(resultingMask))) << "after clicking " << id;
    }

    // The board drops the connection on the next frame, without acting on it or answering.
    void LoseConnection() {
        sim_.Fault16("close:1");
        ASSERT_TRUE(program_->Click(RelayId(3)));
        ASSERT_TRUE(WaitForOpenConnections(0));
    }
};

TEST_F(Velkor16EndToEnd, StartsMinimisedShowingAddressPortAndTemplateCaptions) {
    EXPECT_TRUE(program_->StartedMinimised());
    EXPECT_FALSE(IsMinimised(Window()));
    EXPECT_EQ(Text(kEditIp), L"192.168.1.4");
    EXPECT_EQ(Text(kEditPort), L"3000");
    EXPECT_EQ(Text(kConnect), L"Connect");
    EXPECT_EQ(Text(kRefresh), L"Refresh");
    EXPECT_EQ(Captions(), TemplateCaptions());
    // Connecting happens only on a click.
    EXPECT_EQ(sim_.Conns16().accepted, 0);
}

TEST_F(Velkor16EndToEnd, ConnectShowsCloseBeforeTheSuccessBox) {
    ASSERT_TRUE(program_->Click(kConnect));
    const HWND box = program_->FindBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), L"Connet sucessful.");
    EXPECT_EQ(Text(kConnect), L"Close") << "read while the box is up";
    ExpectSystemModalOkBox(box);
    ASSERT_TRUE(PressOk(box));

    EXPECT_TRUE(WaitForOpenConnections(1));
    // Connecting asks the board nothing; the captions wait for a status.
    EXPECT_TRUE(ReceivedFrames().empty());
    EXPECT_EQ(Captions(), TemplateCaptions());
}

TEST_F(Velkor16EndToEnd, ConnectClickedAgainWhileConnectingDoesNothing) {
    // Both clicks are queued before the first is handled, so the second finds a connect under
    // way: it must neither start another nor close the first once it is up.
    ASSERT_TRUE(program_->Click(kConnect));
    ASSERT_TRUE(program_->Click(kConnect));
    const HWND box = program_->FindBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), L"Connet sucessful.");
    ASSERT_TRUE(PressOk(box));
    EXPECT_EQ(program_->BoxWithin(kBriefly), std::nullopt) << "a second box";
    EXPECT_EQ(Text(kConnect), L"Close");
    const auto conns = sim_.Conns16();
    EXPECT_EQ(conns.accepted, 1);
    EXPECT_EQ(conns.open, 1);
}

TEST_F(Velkor16EndToEnd, RefusedConnectionFailsThenReconnectWorks) {
    sim_.Fault16("refuse");
    ClickExpectingBox(kConnect, L"Connet fail");
    EXPECT_EQ(Text(kConnect), L"Connect");
    ClickExpectingBox(kRelay1, L"Send fail");

    sim_.Fault16("none");
    Connect();
    ClickAndAwaitStatus(kRefresh, 0x0000);
    EXPECT_EQ(ReceivedFrames(), std::vector<std::string>{"rx 58 01 10 00 00 00 00 69"});
}

TEST_F(Velkor16EndToEnd, WithoutConnectionRelaysSayFailAndAllAndRefreshAreSilent) {
    ClickExpectingSilence(kRelayAll);
    ClickExpectingSilence(kRefresh);
    for (int relay : {1, 9, 16}) {
        SCOPED_TRACE(relay);
        ClickExpectingBox(RelayId(relay), L"Send fail");
    }
    EXPECT_EQ(Captions(), TemplateCaptions());
    EXPECT_EQ(sim_.Conns16().accepted, 0);
}

TEST_F(Velkor16EndToEnd, ClicksSendExactlyTheirFrames) {
    Connect();
    // The template shows every relay on, so the first click of relay 1 switches it off.
    ClickAndAwaitStatus(kRelay1, 0x0000);
    ClickAndAwaitStatus(RelayId(16), 0x8000);
    ClickAndAwaitStatus(RelayId(16), 0x0000);
    ClickAndAwaitStatus(kRelayAll, 0xFFFF);
    ClickAndAwaitStatus(kRelayAll, 0x0000);
    ClickAndAwaitStatus(kRefresh, 0x0000);
    ClickAndAwaitStatus(kRelay1, 0x0001);

    const std::vector<std::string> expected{
        "rx 58 01 11 00 00 00 01 6B", // relay 1 off
        "rx 58 01 12 00 00 00 10 7B", // relay 16 on
        "rx 58 01 11 00 00 00 10 7A", // relay 16 off
        "rx 58 01 13 00 00 FF FF 6A", // all on
        "rx 58 01 13 00 00 00 00 6C", // all off
        "rx 58 01 10 00 00 00 00 69", // query
        "rx 58 01 12 00 00 00 01 6C", // relay 1 on
    };
    EXPECT_EQ(ReceivedFrames(), expected);
}

TEST_F(Velkor16EndToEnd, StatusFramesSetAllSeventeenCaptions) {
    Connect();
    ClickAndAwaitStatus(kRefresh, 0x0000);
    ClickAndAwaitStatus(kRelay1, 0x0001);
    EXPECT_EQ(Text(kRelay1), L"Relay-1 On");
    EXPECT_EQ(Text(RelayId(2)), L"Relay-2 Off");
    EXPECT_EQ(Text(kRelayAll), L"Relay-All Off");

    ClickAndAwaitStatus(kRelayAll, 0xFFFF);
    EXPECT_EQ(Text(kRelayAll), L"Relay-All On");

    // Fifteen on is not all: All stays Off.
    sim_.Set16("FEFF");
    ClickAndAwaitStatus(kRefresh, 0xFEFF);
    EXPECT_EQ(Text(RelayId(9)), L"Relay-9 Off");
    EXPECT_EQ(Text(kRelayAll), L"Relay-All Off");

    sim_.Set16("A5C3");
    ClickAndAwaitStatus(kRefresh, 0xA5C3);
    const auto shot = TakeScreenshot(L"velkor16-status");
    EXPECT_TRUE(shot.has_value()) << "screenshot into VELKOR_SHOTS failed";
}

TEST_F(Velkor16EndToEnd, CloseThenReconnect) {
    Connect();
    ClickAndAwaitStatus(kRefresh, 0x0000);

    ClickExpectingSilence(kConnect);
    EXPECT_EQ(Text(kConnect), L"Connect");
    EXPECT_TRUE(WaitForOpenConnections(0));
    ClickExpectingBox(kRelay1, L"Send fail");
    ClickExpectingSilence(kRefresh);
    // Closing leaves the captions as the last status set them.
    EXPECT_EQ(Captions(), CaptionsFor(0x0000));

    Connect();
    EXPECT_EQ(sim_.Conns16().accepted, 2);
    ClickAndAwaitStatus(kRelay1, 0x0001);
    EXPECT_EQ(ReceivedFrames().back(), "rx 58 01 12 00 00 00 01 6C");
}

TEST_F(Velkor16EndToEnd, LostConnectionKeepsCloseAndTheCaptions) {
    Connect();
    ClickAndAwaitStatus(kRefresh, 0x0000);

    LoseConnection();
    EXPECT_EQ(program_->BoxWithin(kBriefly), std::nullopt) << "a loss shows no message";
    EXPECT_EQ(Text(kConnect), L"Close");
    EXPECT_EQ(Captions(), CaptionsFor(0x0000));

    // Close turns back to Connect without a word, and a new connection works.
    ClickExpectingSilence(kConnect);
    EXPECT_EQ(Text(kConnect), L"Connect");
    sim_.Fault16("none");
    Connect();
    ClickAndAwaitStatus(kRelay1, 0x0001);
}

// The board closing its end reaches the socket as a read of no bytes (the end of the stream is
// delivered as a read event after the close event), so the window learns of the loss.
TEST_F(Velkor16EndToEnd, AfterALossRelayClicksSayFail) {
    Connect();
    LoseConnection();
    // A click that reaches the window before it has learnt of the loss sends into the void, so
    // try again until it knows.
    bool sendFailShown = false;
    for (int attempt = 0; attempt < 10 && !sendFailShown; ++attempt) {
        ASSERT_TRUE(program_->Click(kRelay1));
        if (const HWND box = program_->FindBox(kBriefly)) {
            EXPECT_EQ(MessageBoxText(box), L"Send fail");
            ASSERT_TRUE(PressOk(box));
            sendFailShown = true;
        }
    }
    EXPECT_TRUE(sendFailShown);
    EXPECT_EQ(Text(kConnect), L"Close");
}

TEST_F(Velkor16EndToEnd, AboutBoxFromTheSystemMenu) {
    for (WPARAM command : {0x0010, 0x001F}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(PostSysCommand(Window(), command));
        const HWND about = FindTopWindow(kAboutTitle, program_->ProcessId());
        ASSERT_NE(about, nullptr);
        const auto texts = ChildTexts(about);
        EXPECT_NE(std::find(texts.begin(), texts.end(), L"Velkor16，1.0 版"), texts.end());
        EXPECT_EQ(ControlText(about, IDOK), L"确定");
        if (command == 0x0010) {
            EXPECT_TRUE(TakeScreenshot(L"velkor16-about").has_value());
        }
        ASSERT_TRUE(PressOk(about));
    }
    // The main window is unchanged and usable after the box.
    EXPECT_EQ(Captions(), TemplateCaptions());
    ClickExpectingBox(kRelay1, L"Send fail");

    ASSERT_TRUE(PostSysCommand(Window(), 0x0020));
    EXPECT_EQ(FindTopWindow(kAboutTitle, program_->ProcessId(), kBriefly), nullptr);
}

TEST_F(Velkor16EndToEnd, EscapeOrEnterOnAFieldEndsTheProgram) {
    // Escape anywhere is Cancel; Enter on the read-only field is OK (no default push button).
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
        SCOPED_TRACE(key);
        if (!program_->Running()) {
            ASSERT_NO_FATAL_FAILURE(Launch());
        }
        const HWND field = GetDlgItem(Window(), kEditIp);
        ASSERT_TRUE(PostMessageW(field, WM_KEYDOWN, key, 0));
        EXPECT_TRUE(program_->WaitForExit().has_value()) << "still running";
    }
}

// Several frames in one read: of a leading run of whole status frames the last counts; anything
// that does not start with a status frame is a single-relay report and changes nothing.
TEST_F(Velkor16EndToEnd, SeveralFramesInOneRead) {
    Connect();
    ASSERT_EQ(sim_.Inject16("28 01 00 00 00 00 01 2A 28 01 00 00 00 80 00 A9"), 1);
    EXPECT_TRUE(WaitForCaptions(CaptionsFor(0x8000))) << "the second status should show";

    ASSERT_EQ(sim_.Inject16("28 01 00 00 00 00 01 2A 28 01 00"), 1);
    EXPECT_TRUE(WaitForCaptions(CaptionsFor(0x0001))) << "a partial frame should not count";

    ASSERT_EQ(sim_.Inject16("01 05 01 28 01 00 00 00 FF FF 27"), 1);
    EXPECT_EQ(WaitForControlTextChange(Window(), kRelay1, L"Relay-1 On", kBriefly), std::nullopt);
    EXPECT_EQ(Captions(), CaptionsFor(0x0001)) << "a report first: nothing changes";

    // Still connected and reading.
    sim_.Set16("0002");
    ClickAndAwaitStatus(kRefresh, 0x0002);
}

} // namespace
