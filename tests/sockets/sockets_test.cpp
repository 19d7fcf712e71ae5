/*
 * Tests the CAsyncSocket and CSocket classes against a plain Winsock peer on loopback.
 * Asynchronous tests record each notification in a RecordingAsyncSocket and pump the thread's
 * messages until the expected event appears, since notifications are dispatched only through the
 * message loop; blocking tests use a second thread to act on the peer while a CSocket call waits.
 * SocketLayerTest starts the socket layer before opening its listener, and the SocketInit tests
 * measure Winsock's start-up count to check per-thread initialisation and cleanup.
 */
#include "LoopbackPeer.h"

#include <gtest/gtest.h>

#include <process.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

// Upper bound for each wait; waits return as soon as their condition holds, so it only matters on
// failure.
constexpr DWORD kWaitMs = 5000;

// Records what the layer dispatches; an optional action runs inside OnReceive.
class RecordingAsyncSocket : public CAsyncSocket {
public:
    struct Event {
        // One of the FD_READ, FD_WRITE, FD_CONNECT or FD_CLOSE flags.
        long kind;
        int error;
    };

    void OnReceive(int nErrorCode) override {
        // The event is recorded before the action runs, so an action that reads or closes still
        // leaves this read event counted.
        m_events.push_back({FD_READ, nErrorCode});
        if (m_onReceive) {
            m_onReceive();
        }
    }
    void OnSend(int nErrorCode) override { m_events.push_back({FD_WRITE, nErrorCode}); }
    void OnConnect(int nErrorCode) override { m_events.push_back({FD_CONNECT, nErrorCode}); }
    void OnClose(int nErrorCode) override { m_events.push_back({FD_CLOSE, nErrorCode}); }

    bool Has(long kind) const { return Count(kind) > 0; }
    int Count(long kind) const {
        int count = 0;
        for (const Event& event : m_events) {
            count += event.kind == kind;
        }
        return count;
    }
    // Error code of the first matching event, or -1 when none was recorded.
    int ErrorOf(long kind) const {
        for (const Event& event : m_events) {
            if (event.kind == kind) {
                return event.error;
            }
        }
        return -1;
    }
    void Forget() { m_events.clear(); }
    void SetReceiveAction(std::function<void()> action) { m_onReceive = std::move(action); }

private:
    std::vector<Event> m_events;
    std::function<void()> m_onReceive;
};

class SocketLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_winsockStarted);
        // A zero port means the listener failed to bind or listen.
        ASSERT_NE(m_listener.Port(), 0u);
    }

    // Starts an asynchronous connect to the listener and waits for its result.
    void ConnectAndWait(RecordingAsyncSocket& socket, const wchar_t* address = L"127.0.0.1") {
        ASSERT_TRUE(socket.Create());
        // An asynchronous connect normally returns false with WSAEWOULDBLOCK while it proceeds; an
        // immediate success is also accepted, and either way the outcome arrives as FD_CONNECT.
        if (!socket.Connect(address, m_listener.Port())) {
            ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        }
        ASSERT_TRUE(PumpMessagesUntil([&] { return socket.Has(FD_CONNECT); }, kWaitMs));
        ASSERT_EQ(socket.ErrorOf(FD_CONNECT), 0);
    }

    // Declared before m_listener so it is initialised first; the listener's constructor creates a
    // socket, which needs Winsock already started.
    const bool m_winsockStarted = AfxSocketInit() != FALSE; // before the listener's socket
    LoopbackListener m_listener;
};

TEST_F(SocketLayerTest, AsyncConnectAcceptedThenDataBothWays) {
    RecordingAsyncSocket socket;
    ConnectAndWait(socket);
    PeerConnection peer = m_listener.Accept(kWaitMs);
    ASSERT_TRUE(peer.IsValid());

    ASSERT_TRUE(peer.SendAll({0x28, 0x01, 0x02}));
    // Incoming bytes are announced only by a dispatched FD_READ, so the pump must run before
    // Receive.
    ASSERT_TRUE(PumpMessagesUntil([&] { return socket.Has(FD_READ); }, kWaitMs));
    EXPECT_EQ(socket.ErrorOf(FD_READ), 0);
    uint8_t buffer[16] = {};
    ASSERT_EQ(socket.Receive(buffer, sizeof buffer), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{0x28, 0x01, 0x02}));

    const Bytes frame = {0x58, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x69};
    EXPECT_EQ(socket.Send(frame.data(), 8), 8);
    // The peer reads exactly eight bytes, confirming the whole frame arrived in order.
    EXPECT_EQ(peer.ReceiveUpTo(8, kWaitMs), frame);

    // Nothing waiting: a non-blocking receive says so instead of blocking.
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
}

TEST_F(SocketLayerTest, AsyncConnectByHostName) {
    RecordingAsyncSocket socket;
    // Resolves a host name before connecting, unlike the literal address in the other tests.
    ConnectAndWait(socket, L"localhost");
    EXPECT_TRUE(m_listener.Accept(kWaitMs).IsValid());
}

TEST_F(SocketLayerTest, AsyncConnectRefusedReportsTheError) {
    RecordingAsyncSocket socket;
    ASSERT_TRUE(socket.Create());
    // A refused connect still returns would-block first and reports the refusal as a nonzero
    // FD_CONNECT error.
    if (!socket.Connect(L"127.0.0.1", RefusingLoopbackPort())) {
        ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        ASSERT_TRUE(PumpMessagesUntil([&] { return socket.Has(FD_CONNECT); }, kWaitMs));
        EXPECT_NE(socket.ErrorOf(FD_CONNECT), 0);
    } else {
        ADD_FAILURE() << "connect to a closed port succeeded";
    }
}

TEST_F(SocketLayerTest, AsyncConnectFailsAtOnceOnUnresolvableOrMissingAddress) {
    RecordingAsyncSocket socket;
    ASSERT_TRUE(socket.Create());
    // A null address or an unresolvable name fails synchronously; the 200 ms pump afterwards shows
    // no late FD_CONNECT is posted for either.
    EXPECT_FALSE(socket.Connect(nullptr, 3000));
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_FALSE(socket.Connect(L"no such host.invalid", 3000));
    EXPECT_NE(WSAGetLastError(), WSAEWOULDBLOCK);
    PumpMessagesFor(200);
    EXPECT_FALSE(socket.Has(FD_CONNECT));
}

TEST_F(SocketLayerTest, CreateRefusesASecondSocketAndKeepsTheFirst) {
    RecordingAsyncSocket socket;
    ConnectAndWait(socket);
    PeerConnection peer = m_listener.Accept(kWaitMs);
    // A second Create on a socket that already has one fails with WSAEINVAL and leaves the
    // connected socket working.
    EXPECT_FALSE(socket.Create());
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(socket.Send("x", 1), 1);
    EXPECT_EQ(peer.ReceiveUpTo(1, kWaitMs), Bytes{'x'});
}

TEST_F(SocketLayerTest, EventsQueuedBeforeCloseAreNotDispatched) {
    RecordingAsyncSocket closed;
    RecordingAsyncSocket open; // shows that events were flowing meanwhile
    ConnectAndWait(closed);
    PeerConnection closedPeer = m_listener.Accept(kWaitMs);
    ConnectAndWait(open);
    PeerConnection openPeer = m_listener.Accept(kWaitMs);
    // Clears the connect events so only later events count.
    closed.Forget();

    ASSERT_TRUE(closedPeer.SendAll({1, 2, 3}));
    ASSERT_TRUE(openPeer.SendAll({4, 5, 6}));
    // Both peers have sent, so read notifications for both sockets are pending but not yet
    // dispatched when closed is closed.
    Sleep(300); // let the read events reach the queue, undispatched
    closed.Close();
    // open's read event proves the pump ran past the point where closed's pending event would have
    // been dispatched; the extra 200 ms drains anything left.
    ASSERT_TRUE(PumpMessagesUntil([&] { return open.Has(FD_READ); }, kWaitMs));
    PumpMessagesFor(200);
    EXPECT_FALSE(closed.Has(FD_READ));
    // Closing the local socket must also end the connection on the peer's side.
    EXPECT_TRUE(closedPeer.WaitForClose(kWaitMs));

    // The same object makes a fresh connection with its own events.
    closed.Forget();
    // Reconnecting the same object must not be disturbed by its discarded earlier events.
    ConnectAndWait(closed);
    PeerConnection againPeer = m_listener.Accept(kWaitMs);
    ASSERT_TRUE(againPeer.SendAll({7}));
    EXPECT_TRUE(PumpMessagesUntil([&] { return closed.Has(FD_READ); }, kWaitMs));
}

TEST_F(SocketLayerTest, CloseInsideAHandlerEndsTheEvents) {
    RecordingAsyncSocket socket;
    ConnectAndWait(socket);
    PeerConnection peer = m_listener.Accept(kWaitMs);
    // Closes the socket from inside its own read handler.
    socket.SetReceiveAction([&] { socket.Close(); });

    ASSERT_TRUE(peer.SendAll({1}));
    ASSERT_TRUE(PumpMessagesUntil([&] { return socket.Has(FD_READ); }, kWaitMs));
    EXPECT_TRUE(peer.WaitForClose(kWaitMs));
    PumpMessagesFor(200);
    // Exactly one read event and no FD_CLOSE afterwards, even though the peer saw the close; a
    // send on the closed socket fails.
    EXPECT_EQ(socket.Count(FD_READ), 1);
    EXPECT_FALSE(socket.Has(FD_CLOSE));
    EXPECT_EQ(socket.Send("x", 1), SOCKET_ERROR);
}

TEST_F(SocketLayerTest, AsyncPeerCloseIsReportedAndDestructorCloses) {
    PeerConnection peer;
    {
        RecordingAsyncSocket socket;
        ConnectAndWait(socket);
        peer = m_listener.Accept(kWaitMs);
        ASSERT_TRUE(peer.IsValid());
    } // the destructor closes the socket still open
    // The destructor's close reaches the peer as the end of the stream.
    EXPECT_TRUE(peer.WaitForClose(kWaitMs));

    RecordingAsyncSocket socket;
    ConnectAndWait(socket);
    PeerConnection closing = m_listener.Accept(kWaitMs);
    // A graceful close by the peer must produce FD_CLOSE locally.
    closing.Close();
    EXPECT_TRUE(PumpMessagesUntil([&] { return socket.Has(FD_CLOSE); }, kWaitMs));
}

TEST_F(SocketLayerTest, EndOfStreamArrivesAsReadEventsAfterTheClose) {
    RecordingAsyncSocket socket;
    ConnectAndWait(socket);
    PeerConnection peer = m_listener.Accept(kWaitMs);
    ASSERT_TRUE(peer.IsValid());

    // Read one byte per event, as a reader with a small buffer would: the last bytes before the
    // close, then the 0 that ends the stream, all through read events.
    std::vector<int> results;
    socket.SetReceiveAction([&] {
        uint8_t byte = 0;
        results.push_back(socket.Receive(&byte, 1));
    });
    ASSERT_TRUE(peer.SendAll({0x28, 0x01}));
    // The first byte's read event shows data is flowing before the peer closes.
    ASSERT_TRUE(PumpMessagesUntil([&] { return socket.Has(FD_READ); }, kWaitMs));
    peer.Close();
    // Each OnReceive reads a single byte, so after the close read events must keep coming until
    // the reader gets the 0.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !results.empty() && results.back() == 0; }, kWaitMs))
        << "the end of the stream never reached OnReceive";
    EXPECT_TRUE(socket.Has(FD_CLOSE));
    // Both bytes, then the end (a read event queued twice may see the end twice, or nothing).
    results.erase(std::remove(results.begin(), results.end(), SOCKET_ERROR), results.end());
    // SOCKET_ERROR results come from read events that found nothing ready; with them dropped, at
    // least the two bytes and one 0 must remain, in that order.
    ASSERT_GE(results.size(), 3u);
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    EXPECT_TRUE(std::all_of(results.begin() + 2, results.end(), [](int r) { return r == 0; }));

    // Once the reader has seen the end, the read events stop.
    PumpMessagesUntil([] { return false; }, 300);
    // The first 300 ms pump lets stray queued events drain; the count over the next period must
    // then stay unchanged.
    const int reads = socket.Count(FD_READ);
    PumpMessagesUntil([] { return false; }, 300);
    EXPECT_EQ(socket.Count(FD_READ), reads);
}

TEST_F(SocketLayerTest, BlockingConnectSendReceive) {
    CSocket socket;
    ASSERT_TRUE(socket.Create());
    // CSocket's Connect blocks until connected, so it returns true with no pumping.
    ASSERT_TRUE(socket.Connect(L"127.0.0.1", m_listener.Port()));
    PeerConnection peer = m_listener.Accept(kWaitMs);
    ASSERT_TRUE(peer.IsValid());

    const Bytes frame = {0xFD, 0x02, 0x20, 0x03, 0x01, 0x5D};
    EXPECT_EQ(socket.Send(frame.data(), 6), 6);
    EXPECT_EQ(peer.ReceiveUpTo(6, kWaitMs), frame);

    ASSERT_TRUE(peer.SendAll({0x00, 0x03, 0x01}));
    uint8_t buffer[8] = {};
    // Receive blocks until the peer's bytes are there and returns all three in one call.
    ASSERT_EQ(socket.Receive(buffer, sizeof buffer), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{0x00, 0x03, 0x01}));
}

TEST_F(SocketLayerTest, BlockingReceiveEndsWithZeroOnCloseAndErrorOnReset) {
    struct Case {
        const char* name;
        bool reset;
        int expected;
    };
    // A graceful close ends the blocked receive with 0, an abortive reset with SOCKET_ERROR.
    for (const Case& c : {Case{"graceful close", false, 0}, Case{"reset", true, SOCKET_ERROR}}) {
        SCOPED_TRACE(c.name);
        CSocket socket;
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect(L"127.0.0.1", m_listener.Port()));
        PeerConnection peer = m_listener.Accept(kWaitMs);
        ASSERT_TRUE(peer.IsValid());
        ASSERT_EQ(socket.Send("x", 1), 1);
        // Waits until "x" has reached the peer unread, so Reset closes over unread bytes and
        // surely sends a reset.
        ASSERT_TRUE(peer.WaitReadable(kWaitMs));
        // The peer ends the connection while the receive is already waiting.
        std::thread ending([&] {
            // The delay lets the main thread enter Receive before the peer acts.
            Sleep(200);
            if (c.reset) {
                peer.Reset();
            } else {
                // Reads the "x" first so the close stays graceful and is not turned into a reset
                // by unread data.
                peer.ReceiveUpTo(1, kWaitMs);
                peer.Close();
            }
        });
        uint8_t buffer[8];
        const int received = socket.Receive(buffer, sizeof buffer);
        // Joined before checking, so the thread never outlives peer and c, which it captures by
        // reference.
        ending.join();
        EXPECT_EQ(received, c.expected);
    }
}

TEST_F(SocketLayerTest, BlockingReceiveWaitsForLateData) {
    CSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect(L"127.0.0.1", m_listener.Port()));
    PeerConnection peer = m_listener.Accept(kWaitMs);
    std::thread late([&] {
        // Data comes 300 ms late; the check below allows 200 ms to leave room for the tick
        // counter's coarse resolution.
        Sleep(300);
        peer.SendAll({0x00, 0x05, 0x01});
    });
    const DWORD start = GetTickCount();
    uint8_t buffer[8];
    const int received = socket.Receive(buffer, sizeof buffer);
    const DWORD elapsed = GetTickCount() - start;
    late.join();
    EXPECT_EQ(received, 3);
    EXPECT_GE(elapsed, 200u);
}

TEST_F(SocketLayerTest, BlockingReceiveTimeOutLeavesTheConnectionUsable) {
    CSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect(L"127.0.0.1", m_listener.Port()));
    PeerConnection peer = m_listener.Accept(kWaitMs);
    // Receives now fail with WSAETIMEDOUT after about 300 ms instead of waiting indefinitely.
    socket.SetReceiveTimeout(300);

    uint8_t buffer[8];
    const DWORD start = GetTickCount();
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    const DWORD elapsed = GetTickCount() - start;
    // 250 rather than 300 leaves room for timer granularity; staying under kWaitMs shows the
    // time-out, not some longer wait, ended the call.
    EXPECT_GE(elapsed, 250u);
    EXPECT_LT(elapsed, kWaitMs);

    // After the time-out the same connection still receives and sends.
    ASSERT_TRUE(peer.SendAll({0x00, 0x02, 0x00}));
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 3);
    EXPECT_EQ(buffer[1], 0x02);
    EXPECT_EQ(socket.Send("\xFD", 1), 1);
    EXPECT_EQ(peer.ReceiveUpTo(1, kWaitMs), Bytes{0xFD});
}

TEST_F(SocketLayerTest, BlockingSendHandsOverEveryByteOfALargeBuffer) {
    CSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect(L"127.0.0.1", m_listener.Port()));
    PeerConnection peer = m_listener.Accept(kWaitMs);

    // Four MiB exceeds the socket buffers on both ends, so the send cannot finish until the reader
    // thread drains the peer side.
    Bytes payload(4 * 1024 * 1024);
    for (size_t i = 0; i < payload.size(); ++i) {
        // Adding i / 251 keeps the bytes from repeating every 256 as i * 7 alone would, so a
        // misplaced chunk shows in the comparison.
        payload[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
    Bytes received;
    // Reads concurrently; without it the send would block forever once the buffers filled.
    std::thread reader([&] { received = peer.ReceiveUpTo(payload.size(), 20000); });
    const int sent = socket.Send(payload.data(), static_cast<int>(payload.size()));
    reader.join();
    EXPECT_EQ(sent, static_cast<int>(payload.size()));
    EXPECT_TRUE(received == payload);
}

TEST_F(SocketLayerTest, BlockingConnectFailures) {
    CSocket refused;
    ASSERT_TRUE(refused.Create());
    // A blocking connect reports the refusal at once as WSAECONNREFUSED.
    EXPECT_FALSE(refused.Connect(L"127.0.0.1", RefusingLoopbackPort()));
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);

    CSocket unresolved;
    ASSERT_TRUE(unresolved.Create());
    // An unresolvable name fails with some nonzero error, whichever one the resolver gives.
    EXPECT_FALSE(unresolved.Connect(L"no such host.invalid", 30000));
    EXPECT_NE(WSAGetLastError(), 0);

    CSocket neverCreated;
    // A socket that was never created refuses both connect and send.
    EXPECT_FALSE(neverCreated.Connect(L"127.0.0.1", m_listener.Port()));
    EXPECT_EQ(neverCreated.Send("x", 1), SOCKET_ERROR);
}

// Winsock's process-wide start-up count, measured by undoing and redoing every start-up.
// Only valid while no socket is open.
int WinsockStartupCount() {
    // Each successful WSACleanup undoes one start-up; the loop ends at the first failing call,
    // after the last one was undone.
    int count = 0;
    while (WSACleanup() == 0) {
        ++count;
    }
    // Redoes every start-up just undone, so the count is left as it was found.
    for (int i = 0; i < count; ++i) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    return count;
}

// Filled by a worker thread and read by the test only after RunWorker has waited for that thread
// to end.
struct WorkerResult {
    BOOL firstInit = FALSE;
    BOOL secondInit = FALSE;
    int countInside = -1;
    UINT port = 0;
    std::unique_ptr<CSocket> connected;
};

unsigned __stdcall InitTwiceAndCount(void* argument) {
    auto* result = static_cast<WorkerResult*>(argument);
    result->firstInit = AfxSocketInit();
    // The second call on the same thread must succeed without starting Winsock again.
    result->secondInit = AfxSocketInit();
    result->countInside = WinsockStartupCount();
    // Ends the thread here; the return is never reached.
    _endthreadex(0);
    return 0;
}

unsigned __stdcall ConnectOnWorker(void* argument) {
    auto* result = static_cast<WorkerResult*>(argument);
    AfxSocketInit();
    auto socket = std::make_unique<CSocket>();
    // The socket is handed out only when connected, so a null `connected` tells the test the
    // connect failed.
    if (socket->Create() && socket->Connect(L"127.0.0.1", result->port)) {
        result->connected = std::move(socket);
    }
    _endthreadex(0);
    return 0;
}

void RunWorker(unsigned(__stdcall* body)(void*), WorkerResult& result) {
    const auto thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, body, &result, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    // Waits for the worker to finish, which also makes its writes to result visible here.
    EXPECT_EQ(WaitForSingleObject(thread, kWaitMs), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(SocketInit, SecondThreadStartsWinsockOnceAndCleansUpAtItsEnd) {
    // The main thread initialises first so the baseline includes its own start-up.
    ASSERT_TRUE(AfxSocketInit());
    const int before = WinsockStartupCount();
    WorkerResult result;
    RunWorker(InitTwiceAndCount, result);
    EXPECT_TRUE(result.firstInit);
    EXPECT_TRUE(result.secondInit);
    // Inside the worker the count rose by exactly one despite two calls, and once the thread ended
    // it is back at the baseline.
    EXPECT_EQ(result.countInside, before + 1);
    EXPECT_EQ(WinsockStartupCount(), before);
}

TEST_F(SocketLayerTest, BlockingSocketConnectedOnAWorkerServesTheCaller) {
    WorkerResult result;
    result.port = m_listener.Port();
    RunWorker(ConnectOnWorker, result);
    // The socket was created and connected on a worker that has already ended.
    ASSERT_NE(result.connected, nullptr);
    PeerConnection peer = m_listener.Accept(kWaitMs);
    ASSERT_TRUE(peer.SendAll({0x00, 0x08, 0x00}));
    uint8_t buffer[8];
    // Receive and Send now run on the calling thread, not the one that created the socket.
    EXPECT_EQ(result.connected->Receive(buffer, sizeof buffer), 3);
    EXPECT_EQ(result.connected->Send("\xFD\x02", 2), 2);
    EXPECT_EQ(peer.ReceiveUpTo(2, kWaitMs), (Bytes{0xFD, 0x02}));
}

} // namespace
