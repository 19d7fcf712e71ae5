/*
 * Exercises VelkorClientSocket over real loopback Winsock connections. The thread's message loop
 * is pumped until the socket's connect and status messages reach a hidden message-only window
 * standing in for the main window. The fixture builds its members in declaration order: Winsock,
 * listener, app, socket, recording window, and a CWnd over that window. SetUp makes that CWnd the
 * app's main window, so messages the socket sends there land in RecordingMainWindow::Record. Each
 * test drives a connect, failure, decoding or loss path, then checks wParam, lParam, the copied
 * status and the socket flags as they stood when each message arrived.
 */
#include "LoopbackPeer.h"

#include "app16/VelkorClientSocket.h"
#include "core16/RelayFrames.h"
#include "platform/App.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Upper bound for every wait, so a missing message fails the test instead of hanging it.
constexpr DWORD kWaitMs = 5000;
// -1 as a WPARAM is the value the tests expect in wParam for a failed connect or a lost
// connection.
constexpr WPARAM kFailure = static_cast<WPARAM>(-1);

// One message as the main window saw it, with the socket's flags at that moment.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    RelayStatus status; // a copy: the record itself lives only during the call
    // Sampled at delivery, which lets tests check order; for example, connected is already true
    // when the success message arrives.
    bool connected;
    bool connecting;
};

// Stands in for the control window: a hidden window that records the socket's messages.
class RecordingMainWindow {
public:
    explicit RecordingMainWindow(const VelkorClientSocket& socket) : m_socket(socket) {
        // The static initializer registers the window class once per process; every later window
        // reuses the same atom.
        static const ATOM windowClass = [] {
            WNDCLASSEXW description{};
            description.cbSize = sizeof description;
            description.lpfnWndProc = &RecordingMainWindow::WindowProc;
            description.hInstance = GetModuleHandleW(nullptr);
            description.lpszClassName = L"ClientSocketTestMain";
            return RegisterClassExW(&description);
        }();
        // HWND_MESSAGE makes a message-only window that is never shown. `this` goes in as the
        // creation parameter so WindowProc can find the object.
        m_hwnd = CreateWindowExW(0, MAKEINTATOM(windowClass), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, GetModuleHandleW(nullptr), this);
    }
    RecordingMainWindow(const RecordingMainWindow&) = delete;
    RecordingMainWindow& operator=(const RecordingMainWindow&) = delete;
    ~RecordingMainWindow() { DestroyWindow(m_hwnd); }

    HWND Handle() const { return m_hwnd; }
    const std::vector<Received>& Messages() const { return m_messages; }
    // Each match adds 1 and each mismatch adds 0, counting since the last Forget.
    size_t CountOf(UINT message) const {
        size_t count = 0;
        for (const Received& received : m_messages) {
            count += received.message == message;
        }
        return count;
    }
    // The pointer points into m_messages and stays valid only until the next Forget or recorded
    // message.
    const Received* First(UINT message) const {
        for (const Received& received : m_messages) {
            if (received.message == message) {
                return &received;
            }
        }
        return nullptr;
    }
    void Forget() { m_messages.clear(); }
    // Runs inside the handler, after the message is recorded (as a window's reaction would).
    void SetReaction(std::function<void(const Received&)> reaction) {
        m_reaction = std::move(reaction);
    }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // WM_NCCREATE comes before the other creation messages. It stores the object pointer;
        // messages that arrive earlier see a null self and go to DefWindowProcW.
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<RecordingMainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Only the two relay messages are recorded; all other traffic takes the default handling.
        if (self != nullptr && (message == WM_RELAY_CONNECT || message == WM_RELAY_STATUS)) {
            self->Record(message, wParam, lParam);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void Record(UINT message, WPARAM wParam, LPARAM lParam) {
        Received received{
            message, wParam, lParam, RelayStatus{}, m_socket.m_bConnected, m_socket.m_bConnecting};
        // Only a successful status message carries a record pointer. Failure and connect messages
        // leave status zeroed.
        if (message == WM_RELAY_STATUS && wParam == 1 && lParam != 0) {
            received.status = *reinterpret_cast<const RelayStatus*>(lParam);
        }
        m_messages.push_back(received);
        // The reaction runs after push_back, so it sees its own message in Messages. It may
        // re-enter the socket, for example by calling StartConnect.
        if (m_reaction) {
            m_reaction(received);
        }
    }

    const VelkorClientSocket& m_socket;
    HWND m_hwnd = nullptr;
    std::vector<Received> m_messages;
    std::function<void(const Received&)> m_reaction;
};

class ClientSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT failure in SetUp skips the test body.
        ASSERT_TRUE(m_winsockStarted);
        ASSERT_NE(m_listener.Port(), 0u);
        ASSERT_NE(m_window.Handle(), nullptr);
        // Tests set this back to nullptr to check how the socket behaves with no main window.
        m_app.m_pMainWnd = &m_mainView;
    }

    bool PumpUntilMessage(UINT message, size_t count = 1) {
        // The count includes messages since the last Forget, so a later Forget lets the same count
        // be awaited again.
        return PumpMessagesUntil([&] { return m_window.CountOf(message) >= count; }, kWaitMs);
    }

    // Connects the socket under test to the listener and returns the accepted peer.
    PeerConnection Connect() {
        m_socket.StartConnect(L"127.0.0.1", m_listener.Port());
        // EXPECT rather than ASSERT, because the helper returns a value; after a failure the
        // returned peer may be invalid.
        EXPECT_TRUE(PumpUntilMessage(WM_RELAY_CONNECT));
        EXPECT_TRUE(m_socket.m_bConnected);
        PeerConnection peer = m_listener.Accept(kWaitMs);
        EXPECT_TRUE(peer.IsValid());
        // Clears the connect message so callers see only what follows.
        m_window.Forget();
        return peer;
    }

    // Sends from the board's side and returns the record of the first status message.
    RelayStatus StatusAfterPeerSends(PeerConnection& peer, const Bytes& bytes) {
        EXPECT_TRUE(peer.SendAll(bytes));
        EXPECT_TRUE(PumpUntilMessage(WM_RELAY_STATUS));
        const Received* received = m_window.First(WM_RELAY_STATUS);
        if (received == nullptr) {
            // A zeroed record when no status came, so the caller's field checks fail instead of
            // dereferencing null.
            return RelayStatus{};
        }
        EXPECT_EQ(received->wParam, 1u);
        EXPECT_NE(received->lParam, 0);
        return received->status;
    }

    void ExpectIdle() {
        EXPECT_FALSE(m_socket.m_bConnected);
        EXPECT_FALSE(m_socket.m_bConnecting);
    }

    // Declared first so Winsock is up before the listener opens its socket. The window follows the
    // socket it references, and the CWnd follows the window whose handle it wraps.
    const bool m_winsockStarted = AfxSocketInit() != FALSE; // before the listener's socket
    LoopbackListener m_listener;
    CWinApp m_app{L"client_socket_test"};
    VelkorClientSocket m_socket;
    RecordingMainWindow m_window{m_socket};
    CWnd m_mainView{m_window.Handle()};
};

// Eight bytes: 0x28, target, three zeros, relays 9-16, relays 1-8, and a final zero.
// StatusFrame(1, 0x80, 0x01) is expected to give states[0] 1 from bit 0 and states[15] 128 from
// bit 7.
Bytes StatusFrame(uint8_t target, uint8_t relays9to16, uint8_t relays1to8) {
    return {0x28, target, 0x00, 0x00, 0x00, relays9to16, relays1to8, 0x00};
}

// Takes the first operand by value and appends the second, so it can be chained.
Bytes operator+(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(ClientSocketTest, ConnectAcceptedReportsOneWithTheFlagAlreadySet) {
    m_socket.StartConnect(L"127.0.0.1", m_listener.Port());
    EXPECT_TRUE(m_socket.m_bConnecting);
    EXPECT_FALSE(m_socket.m_bConnected);
    // A second StartConnect while connecting must start nothing: only one message arrives and only
    // one connection is accepted.
    m_socket.StartConnect(L"127.0.0.1", m_listener.Port()); // while connecting: nothing
    ASSERT_TRUE(PumpUntilMessage(WM_RELAY_CONNECT));
    // Extra pumping gives any duplicate message time to arrive before the count is checked.
    PumpMessagesFor(100);

    ASSERT_EQ(m_window.Messages().size(), 1u);
    const Received& received = m_window.Messages()[0];
    EXPECT_EQ(received.message, WM_RELAY_CONNECT);
    EXPECT_EQ(received.wParam, 1u);
    EXPECT_EQ(received.lParam, 0);
    EXPECT_TRUE(received.connected);
    EXPECT_FALSE(received.connecting);
    EXPECT_EQ(m_socket.m_nConnectMsg, WM_RELAY_CONNECT);
    EXPECT_EQ(m_socket.m_nStatusMsg, WM_RELAY_STATUS);

    PeerConnection peer = m_listener.Accept(kWaitMs);
    ASSERT_TRUE(peer.IsValid());
    EXPECT_FALSE(m_listener.Accept(100).IsValid()) << "a second connection was made";
    const Frame16 query = MakeQueryFrame();
    // Send returns the byte count written, here all 8.
    EXPECT_EQ(m_socket.Send(query.data(), 8, 0), 8);
    EXPECT_EQ(peer.ReceiveUpTo(8, kWaitMs), Bytes(query.begin(), query.end()));

    m_socket.CloseConnection();
    ExpectIdle();
    EXPECT_TRUE(peer.WaitForClose(kWaitMs));
    EXPECT_EQ(m_window.Messages().size(), 1u); // closing reports nothing
}

TEST_F(ClientSocketTest, RefusedReportsFailureAndASecondAttemptWorks) {
    m_socket.StartConnect(L"127.0.0.1", RefusingLoopbackPort());
    ASSERT_TRUE(PumpUntilMessage(WM_RELAY_CONNECT));
    const Received& refused = m_window.Messages()[0];
    EXPECT_EQ(refused.wParam, kFailure);
    EXPECT_EQ(refused.lParam, 0);
    EXPECT_FALSE(refused.connected);
    EXPECT_FALSE(refused.connecting);
    ExpectIdle();

    m_window.Forget();
    PeerConnection peer = Connect();
    EXPECT_TRUE(peer.IsValid());
}

TEST_F(ClientSocketTest, ConnectFailingAtOnceReportsFailureAndReturnsToIdle) {
    // The .invalid domain never resolves, so the attempt fails inside the call.
    m_socket.StartConnect(L"no such host.invalid", 3000);
    // Reported within the call: no connect event would ever follow.
    ASSERT_EQ(m_window.Messages().size(), 1u);
    EXPECT_EQ(m_window.Messages()[0].message, WM_RELAY_CONNECT);
    EXPECT_EQ(m_window.Messages()[0].wParam, kFailure);
    ExpectIdle();
    // Further pumping confirms no later event adds a second report.
    PumpMessagesFor(100);
    EXPECT_EQ(m_window.Messages().size(), 1u);

    m_window.Forget();
    PeerConnection peer = Connect();
    EXPECT_TRUE(peer.IsValid());
}

TEST_F(ClientSocketTest, NewAttemptFromInsideTheFailureReportKeepsItsState) {
    // As when the user clicks Connect again while the "Connet fail" box runs its own loop.
    m_window.SetReaction([&](const Received& received) {
        if (received.message == WM_RELAY_CONNECT && received.wParam == kFailure) {
            m_socket.StartConnect(L"127.0.0.1", m_listener.Port());
        }
    });
    m_socket.StartConnect(L"127.0.0.1", RefusingLoopbackPort());
    ASSERT_TRUE(PumpUntilMessage(WM_RELAY_CONNECT));
    // Checked after the first report returned; the attempt started inside it must still be under
    // way.
    EXPECT_TRUE(m_socket.m_bConnecting);
    ASSERT_TRUE(PumpUntilMessage(WM_RELAY_CONNECT, 2));
    EXPECT_EQ(m_window.Messages()[1].wParam, 1u);
    EXPECT_TRUE(m_socket.m_bConnected);
    EXPECT_FALSE(m_socket.m_bConnecting);
}

TEST_F(ClientSocketTest, StatusReadsAreDecodedFromTheRightFrame) {
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t count;
        int32_t target;
        int32_t states0;
        int32_t states15;
    };
    Bytes fullRead;
    // 128 frames of 8 bytes each make 1024 bytes. Only the last, with target 127, has 0x80, so it
    // alone yields states[15] 128.
    for (int i = 0; i < 128; ++i) {
        fullRead = fullRead + StatusFrame(static_cast<uint8_t>(i), i == 127 ? 0x80 : 0x00, 0x01);
    }
    // The columns are count, target, states[0] and states[15]. The "from byte 0" case expects a
    // 3-byte report starting 0x01 to be read as 8 relays with target 5, ignoring the status frame
    // after it.
    const Case cases[] = {
        {"one status frame", StatusFrame(1, 0x80, 0x01), 16, 1, 1, 128},
        {"two status frames: the second", StatusFrame(1, 0x00, 0x00) + StatusFrame(2, 0xFF, 0xFF),
         16, 2, 1, 128},
        {"status frame and a partial one: the first",
         StatusFrame(1, 0x00, 0x01) + Bytes{0x28, 0x02, 0x00, 0x00}, 16, 1, 1, 0},
        {"single-relay report then a status frame: from byte 0",
         Bytes{0x01, 0x05, 0x01} + StatusFrame(2, 0xFF, 0xFF), 8, 5, 1, 0},
        {"all-relay report", Bytes{0x01, 0xF8, 0x80}, 8, 0, 0, 0},
        {"1024 bytes of status frames: the last", fullRead, 16, 127, 1, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh connection, closed and forgotten at the end of the iteration.
        PeerConnection peer = Connect();
        const RelayStatus status = StatusAfterPeerSends(peer, c.bytes);
        EXPECT_EQ(status.count, c.count);
        EXPECT_EQ(status.target, c.target);
        EXPECT_EQ(status.states[0], c.states0);
        EXPECT_EQ(status.states[15], c.states15);
        EXPECT_TRUE(m_socket.m_bConnected);
        m_socket.CloseConnection();
        m_window.Forget();
    }
}

TEST_F(ClientSocketTest, FirstPieceOfASplitStatusFrameIsNotShown) {
    PeerConnection peer = Connect();
    // Three of a status frame's 8 bytes; no status message may come from them.
    ASSERT_TRUE(peer.SendAll({0x28, 0x01, 0x00}));
    PumpMessagesFor(300);
    EXPECT_EQ(m_window.CountOf(WM_RELAY_STATUS), 0u);
    EXPECT_TRUE(m_socket.m_bConnected);

    // The rest of that frame is read on its own, from its first byte, as a report; then a whole
    // frame is shown as usual.
    const Bytes rest = {0x00, 0x00, 0x80, 0x01, 0x00};
    // The remaining 5 bytes start with 0x00, not 0x28, and are expected to yield an 8-relay
    // report.
    const RelayStatus report = StatusAfterPeerSends(peer, rest);
    EXPECT_EQ(report.count, 8);
    m_window.Forget();
    const RelayStatus status = StatusAfterPeerSends(peer, StatusFrame(1, 0x80, 0x01));
    EXPECT_EQ(status.count, 16);
    EXPECT_EQ(status.states[0], 1);
    EXPECT_EQ(status.states[15], 128);
}

TEST_F(ClientSocketTest, StatusFrameSetsEveryRelayFromItsBit) {
    PeerConnection peer = Connect();
    const RelayStatus status = StatusAfterPeerSends(peer, StatusFrame(1, 0xA5, 0x3C));
    for (int relay = 1; relay <= 16; ++relay) {
        SCOPED_TRACE(relay);
        // Relay 11 gives bit 2 of 0xA5, so states[10] must be 4; relay 3 gives bit 2 of 0x3C, also
        // 4. The expected value is the masked bit, not 0 or 1.
        const int bit = (relay - 1) % 8;
        const uint8_t mask = relay <= 8 ? 0x3C : 0xA5;
        EXPECT_EQ(status.states[relay - 1], mask & (1 << bit));
    }
}

TEST_F(ClientSocketTest, ReadsLongerThanTheBufferArriveInTurns) {
    PeerConnection peer = Connect();
    // 1500 bytes beginning with the 3-byte report 0x01 0x07 0x01 and padded with 0xEE. Two status
    // messages are awaited, and the first must be that report: count 8, target 7.
    Bytes bytes = Bytes{0x01, 0x07, 0x01} + Bytes(1500 - 3, 0xEE);
    ASSERT_TRUE(peer.SendAll(bytes));
    ASSERT_TRUE(PumpUntilMessage(WM_RELAY_STATUS, 2));
    EXPECT_EQ(m_window.Messages()[0].status.count, 8);
    EXPECT_EQ(m_window.Messages()[0].status.target, 7);
    EXPECT_TRUE(m_socket.m_bConnected);
}

TEST_F(ClientSocketTest, PeerCloseShowsAsALossThroughAReadOfNoBytes) {
    PeerConnection peer = Connect();
    peer.Close();
    // The close event changes nothing by itself; the read event after it returns no bytes.
    ASSERT_TRUE(PumpUntilMessage(WM_RELAY_STATUS));
    ASSERT_EQ(m_window.Messages().size(), 1u);
    const Received& lost = m_window.Messages()[0];
    EXPECT_EQ(lost.wParam, kFailure);
    EXPECT_EQ(lost.lParam, 0);
    EXPECT_FALSE(lost.connected);
    ExpectIdle();
    // After the loss the socket is closed, so Send fails with SOCKET_ERROR.
    EXPECT_EQ(m_socket.Send("x", 1, 0), SOCKET_ERROR); // closed
    PumpMessagesFor(300);
    EXPECT_EQ(m_window.Messages().size(), 1u); // reported once
}

TEST_F(ClientSocketTest, ReadEventWithAnErrorClosesAndReportsALoss) {
    PeerConnection peer = Connect();
    // Calls the read handler directly with an error code, as a read event reporting a reset would.
    m_socket.OnReceive(WSAECONNRESET);
    ASSERT_EQ(m_window.Messages().size(), 1u);
    EXPECT_EQ(m_window.Messages()[0].message, WM_RELAY_STATUS);
    EXPECT_EQ(m_window.Messages()[0].wParam, kFailure);
    EXPECT_EQ(m_window.Messages()[0].lParam, 0);
    ExpectIdle();
    // The socket closed its side, so the peer sees the connection end.
    EXPECT_TRUE(peer.WaitForClose(kWaitMs));

    m_window.Forget();
    PeerConnection again = Connect();
    EXPECT_TRUE(again.IsValid());
}

TEST_F(ClientSocketTest, ReadThatWouldBlockChangesNothing) {
    PeerConnection peer = Connect();
    m_socket.OnReceive(0); // a read event whose bytes an earlier read took
    EXPECT_TRUE(m_window.Messages().empty());
    EXPECT_TRUE(m_socket.m_bConnected);
    EXPECT_FALSE(m_socket.m_bConnecting);
    // A close would make the peer readable at end of stream; staying unreadable for 200 ms shows
    // the connection is still open.
    EXPECT_FALSE(peer.WaitReadable(200)) << "the connection was closed";
    EXPECT_EQ(StatusAfterPeerSends(peer, StatusFrame(3, 0x00, 0x02)).target, 3);
}

TEST_F(ClientSocketTest, WithoutAMainWindowBytesAreReadAndTheMessageLost) {
    PeerConnection peer = Connect();
    // With no main window the socket's message has nowhere to go.
    m_app.m_pMainWnd = nullptr;
    ASSERT_TRUE(peer.SendAll(StatusFrame(1, 0x00, 0x01)));
    PumpMessagesFor(300);
    EXPECT_TRUE(m_window.Messages().empty());
    EXPECT_TRUE(m_socket.m_bConnected);

    // The lost frame was taken from the connection: the next message carries the next frame.
    m_app.m_pMainWnd = &m_mainView;
    // Target 2 shows the first frame was consumed from the connection even though its message was
    // lost.
    EXPECT_EQ(StatusAfterPeerSends(peer, StatusFrame(2, 0x00, 0x02)).target, 2);
}

TEST_F(ClientSocketTest, WithoutAMainWindowTheConnectResultStillSetsTheFlags) {
    m_app.m_pMainWnd = nullptr;
    m_socket.StartConnect(L"127.0.0.1", m_listener.Port());
    // The flags change with no window to notify; only the message is lost.
    EXPECT_TRUE(PumpMessagesUntil([&] { return m_socket.m_bConnected; }, kWaitMs));
    EXPECT_FALSE(m_socket.m_bConnecting);
    EXPECT_TRUE(m_window.Messages().empty());
}

} // namespace
