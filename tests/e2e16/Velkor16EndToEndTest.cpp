// Velkor16.exe against the simulated sixteen-relay board: the real program, driven through its
// window like a user would, with the board's frame log as the witness of what went on the wire.
// Runs in the sandbox: the board listens on 192.168.1.4:3000, its control port on 127.0.0.1:3999.

#include "SimControl.h" // before UiDriver.h: winsock2.h must precede windows.h

#include "UiDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace uidriver;
using namespace std::chrono_literals;

namespace {

constexpr wchar_t kTitle[] = L"Velkor16";
constexpr wchar_t kAboutTitle[] = L"关于 Velkor16";

constexpr int kEditIp = 1003;
constexpr int kEditPort = 1004;
constexpr int kConnect = 1005;
constexpr int kRefresh = 1006;
constexpr int kRelay1 = 1007; // relay N is 1006 + N
constexpr int kRelayAll = 1023;

// How long to watch for something that must not happen (a box, a caption change).
constexpr Timeout kBriefly = 700ms;

int RelayId(int relay) {
    return kRelay1 + relay - 1;
}

// Wine maps the Unix root to drive Z:.
std::wstring WindowsPath(const std::string& unixPath) {
    std::wstring path = L"Z:";
    for (char c : unixPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

// The seventeen captions a board with this relay mask must lead to (bit k is relay k + 1).
std::vector<std::wstring> CaptionsFor(uint16_t mask) {
    std::vector<std::wstring> captions;
    for (int relay = 1; relay <= 16; ++relay) {
        const bool on = (mask >> (relay - 1)) & 1;
        captions.push_back(L"Relay-" + std::to_wstring(relay) + (on ? L" On" : L" Off"));
    }
    captions.push_back(mask == 0xFFFF ? L"Relay-All On" : L"Relay-All Off");
    return captions;
}

std::vector<std::wstring> TemplateCaptions() {
    std::vector<std::wstring> captions;
    for (int relay = 1; relay <= 16; ++relay)
        captions.push_back(L"Relay-" + std::to_wstring(relay) + L" On");
    captions.push_back(L"Relay-All On");
    return captions;
}

BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
    reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(WindowText(child).value_or(L""));
    return TRUE;
}

std::vector<std::wstring> ChildTexts(HWND parent) {
    std::vector<std::wstring> texts;
    EnumChildWindows(parent, CollectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

class Velkor16EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous test's program is gone; so must be its connection, before the reset.
        ASSERT_TRUE(WaitUntil([&] { return sim_.Conns16().open == 0; }, kDefaultTimeout));
        sim_.Reset();
        app_ = Process::Launch(WindowsPath(VELKOR16_EXE));
        ASSERT_TRUE(app_) << "cannot start " << VELKOR16_EXE;
        window_ = app_.WaitForWindow(kTitle);
        ASSERT_NE(window_, nullptr);
        startedMinimised_ = IsMinimised(window_);
        ASSERT_TRUE(Restore(window_));
    }

    void TearDown() override { app_.Kill(); }

    std::wstring Text(int id) const { return ControlText(window_, id).value_or(L"<no control>"); }

    std::vector<std::wstring> Captions() const {
        std::vector<std::wstring> captions;
        for (int id = kRelay1; id <= kRelayAll; ++id)
            captions.push_back(Text(id));
        return captions;
    }
    bool WaitForCaptions(const std::vector<std::wstring>& expected) const {
        return WaitUntil([&] { return Captions() == expected; }, kDefaultTimeout);
    }

    HWND FindBox(Timeout timeout = kDefaultTimeout) const {
        return FindMessageBox(app_.Id(), timeout);
    }
    // Clicks, expects a box with `text`, presses its OK.
    void ClickExpectingBox(int id, const std::wstring& text) {
        ASSERT_TRUE(Click(window_, id));
        const HWND box = FindBox();
        ASSERT_NE(box, nullptr) << "no box after clicking " << id;
        EXPECT_EQ(MessageBoxText(box), text);
        ASSERT_TRUE(PressOk(box));
    }
    // The click is handled to its end and shows no box (a box would hold the handler up).
    void ClickExpectingSilence(int id) {
        EXPECT_TRUE(ClickAndWait(window_, id, 3000ms)) << "click on " << id << " did not return";
        EXPECT_EQ(FindBox(kBriefly), nullptr) << "click on " << id << " showed a box";
    }

    void Connect() {
        ClickExpectingBox(kConnect, L"Connet sucessful.");
        ASSERT_EQ(Text(kConnect), L"Close");
        ASSERT_TRUE(WaitUntil([&] { return sim_.Conns16().open == 1; }, kDefaultTimeout));
    }
    // A click whose frame the board answers; returns once the answer is on the buttons.
    void ClickAndAwaitStatus(int id, uint16_t resultingMask) {
        ASSERT_TRUE(Click(window_, id));
        ASSERT_TRUE(WaitForCaptions(CaptionsFor(resultingMask))) << "after clicking " << id;
    }

    // The board drops the connection on the next frame, without acting on it or answering.
    void LoseConnection() {
        sim_.Fault16("close:1");
        ASSERT_TRUE(Click(window_, RelayId(3)));
        ASSERT_TRUE(WaitUntil([&] { return sim_.Conns16().open == 0; }, kDefaultTimeout));
    }

    std::vector<std::string> ReceivedFrames() {
        std::vector<std::string> frames;
        for (const std::string& line : sim_.Log16())
            if (line.rfind("rx ", 0) == 0)
                frames.push_back(line);
        return frames;
    }

    SimControl sim_;
    Process app_;
    HWND window_ = nullptr;
    bool startedMinimised_ = false;
};

TEST_F(Velkor16EndToEnd, StartsMinimisedShowingAddressPortAndTemplateCaptions) {
    EXPECT_TRUE(startedMinimised_);
    EXPECT_FALSE(IsMinimised(window_));
    EXPECT_EQ(Text(kEditIp), L"192.168.1.4");
    EXPECT_EQ(Text(kEditPort), L"3000");
    EXPECT_EQ(Text(kConnect), L"Connect");
    EXPECT_EQ(Text(kRefresh), L"Refresh");
    EXPECT_EQ(Captions(), TemplateCaptions());
    // Connecting happens only on a click.
    EXPECT_EQ(sim_.Conns16().accepted, 0);
}

TEST_F(Velkor16EndToEnd, ConnectShowsCloseBeforeTheSuccessBox) {
    ASSERT_TRUE(Click(window_, kConnect));
    const HWND box = FindBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), L"Connet sucessful.");
    EXPECT_EQ(Text(kConnect), L"Close") << "read while the box is up";
    // The window's boxes: no owner, system-modal (topmost), OK only.
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    EXPECT_TRUE(GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
    ASSERT_TRUE(PressOk(box));

    EXPECT_TRUE(WaitUntil([&] { return sim_.Conns16().open == 1; }, kDefaultTimeout));
    // Connecting asks the board nothing; the captions wait for a status.
    EXPECT_TRUE(ReceivedFrames().empty());
    EXPECT_EQ(Captions(), TemplateCaptions());
}

TEST_F(Velkor16EndToEnd, ConnectClickedAgainWhileConnectingDoesNothing) {
    // Both clicks are queued before the first is handled, so the second finds a connect under
    // way: it must neither start another nor close the first once it is up.
    ASSERT_TRUE(Click(window_, kConnect));
    ASSERT_TRUE(Click(window_, kConnect));
    const HWND box = FindBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), L"Connet sucessful.");
    ASSERT_TRUE(PressOk(box));
    EXPECT_EQ(FindBox(kBriefly), nullptr) << "a second box";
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
    EXPECT_TRUE(WaitUntil([&] { return sim_.Conns16().open == 0; }, kDefaultTimeout));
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
    EXPECT_EQ(FindBox(kBriefly), nullptr) << "a loss shows no message";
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
        ASSERT_TRUE(Click(window_, kRelay1));
        if (const HWND box = FindBox(kBriefly)) {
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
        ASSERT_TRUE(PostSysCommand(window_, command));
        const HWND about = FindTopWindow(kAboutTitle, app_.Id());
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

    ASSERT_TRUE(PostSysCommand(window_, 0x0020));
    EXPECT_EQ(FindTopWindow(kAboutTitle, app_.Id(), kBriefly), nullptr);
}

TEST_F(Velkor16EndToEnd, EscapeOrEnterOnAFieldEndsTheProgram) {
    // Escape anywhere is Cancel; Enter on the read-only field is OK (no default push button).
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
        SCOPED_TRACE(key);
        if (!app_.Running()) {
            app_ = Process::Launch(WindowsPath(VELKOR16_EXE));
            window_ = app_.WaitForWindow(kTitle);
            ASSERT_NE(window_, nullptr);
        }
        const HWND field = GetDlgItem(window_, kEditIp);
        ASSERT_TRUE(PostMessageW(field, WM_KEYDOWN, key, 0));
        EXPECT_TRUE(app_.WaitForExit().has_value()) << "still running";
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
    EXPECT_EQ(WaitForControlTextChange(window_, kRelay1, L"Relay-1 On", kBriefly), std::nullopt);
    EXPECT_EQ(Captions(), CaptionsFor(0x0001)) << "a report first: nothing changes";

    // Still connected and reading.
    sim_.Set16("0002");
    ClickAndAwaitStatus(kRefresh, 0x0002);
}

} // namespace
