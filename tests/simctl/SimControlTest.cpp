/*
 * Exercises SimControl against FakeControlPort, a loopback listener whose thread accepts one
 * client, splits what it receives into lines, records them and sends back whatever the test's
 * responder returns. Replies go out one byte per send, so every test also checks that the client
 * reassembles lines across many reads. The tests cover reply parsing, error and malformed replies,
 * silent and closing peers, the loopback-only address check and log polling.
 */
#include "SimControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

namespace {

// A scripted stand-in for the simulator's control port: answers each received line with what
// `respond` returns (raw text; an empty text sends nothing) and records the lines.
class FakeControlPort {
public:
    using Responder = std::function<std::string(const std::string& line, int index)>;

    // m_thread is declared last, so it starts only after the listener and responder it uses exist;
    // declaring it earlier would let Serve run on members not yet constructed.
    explicit FakeControlPort(Responder respond)
        : m_listener(LoopbackSocket::Listen()), m_respond(std::move(respond)),
          m_thread([this] { Serve(); }) {}

    // Serve notices the flag within its 50 ms receive wait; if no client ever connected, the join
    // can first wait out the 5 s accept.
    ~FakeControlPort() {
        m_stop = true;
        m_thread.join();
    }

    std::uint16_t Port() const { return m_listener.LocalPort(); }

    // Returns a copy under the lock because the serving thread appends concurrently.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    void Serve() {
        LoopbackSocket peer = m_listener.Accept(5000);
        std::string input;
        int index = 0;
        while (!m_stop) {
            char buffer[256];
            // Short waits keep the loop checking m_stop instead of blocking until data comes.
            const LoopbackSocket::Received received = peer.Receive(buffer, sizeof buffer, 50);
            if (received.status == LoopbackSocket::Status::TimedOut)
                continue;
            // A close, an error or any other status ends serving for good.
            if (received.status != LoopbackSocket::Status::Data)
                return;
            input.append(buffer, received.count);
            std::size_t end;
            // One read may hold several lines or only part of one; whole lines are taken off the
            // front and any tail waits in `input` for the next read.
            while ((end = input.find('\n')) != std::string::npos) {
                const std::string line = input.substr(0, end);
                input.erase(0, end + 1);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_lines.push_back(line);
                }
                // index counts received lines from zero, so a responder can change its answer over
                // repeated commands.
                const std::string reply = m_respond(line, index++);
                // Returning ends the thread without replying and lets `peer` go out of scope,
                // which the closing-peer test relies on.
                if (reply == "<close>")
                    return;
                // Byte by byte, so the client must put lines together from many reads.
                for (char c : reply)
                    peer.SendAll(&c, 1, 1000);
            }
        }
    }

    LoopbackSocket m_listener;
    Responder m_respond;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    volatile bool m_stop = false;
    std::thread m_thread;
};

TEST(SimControl, CommandReturnsReplyLinesWithoutTheClosingDot) {
    FakeControlPort port([](const std::string& line, int) {
        // Mixing "\r\n" and "\n" checks that the client drops a trailing carriage return.
        if (line == "log16")
            return std::string("open\r\nrx 58 01 10 00 00 00 00 69\n.\n");
        if (line == "state16")
            return std::string("0001\n.\n");
        if (line == "conns16")
            return std::string("3 1\n.\n");
        if (line == "inject16 28 01")
            return std::string("2\n.\n");
        // Any other command, such as reset, gets only the closing dot, so Command returns an empty
        // list.
        return std::string(".\n");
    });
    SimControl control("127.0.0.1", port.Port(), 2000);

    EXPECT_EQ(control.Log16(), (std::vector<std::string>{"open", "rx 58 01 10 00 00 00 00 69"}));
    EXPECT_EQ(control.State16(), "0001");
    const SimControl::Connections counts = control.Conns16();
    EXPECT_EQ(counts.accepted, 3);
    EXPECT_EQ(counts.open, 1);
    EXPECT_EQ(control.Inject16("28 01"), 2);
    EXPECT_TRUE(control.Command("reset").empty());
    // The recorded lines show that each command went out exactly as written, one line apiece, in
    // call order.
    EXPECT_EQ(port.Lines(),
              (std::vector<std::string>{"log16", "state16", "conns16", "inject16 28 01", "reset"}));
}

TEST(SimControl, ErrorRepliesAndMalformedRepliesThrowButKeepTheSession) {
    FakeControlPort port([](const std::string& line, int) {
        if (line == "bogus")
            return std::string("error: unknown command 'bogus'\n.\n");
        // Two reply lines where State8 expects one must throw.
        if (line == "state8")
            return std::string("01\n02\n.\n");
        return std::string("ok\n.\n");
    });
    SimControl control("127.0.0.1", port.Port(), 2000);

    EXPECT_THROW(control.Command("bogus"), SimControlError);
    EXPECT_THROW(control.State8(), SimControlError);
    // A command with an embedded line break throws; the reset that follows still receives exactly
    // its own reply, showing the failures left the session in step.
    EXPECT_THROW(control.Command("two\nlines"), SimControlError);
    EXPECT_EQ(control.Command("reset"), (std::vector<std::string>{"ok"}));
}

TEST(SimControl, SilentOrClosingPeerEndsInAnErrorNotAHang) {
    // Sends nothing back, so only the 300 ms client time-out can end the call, well inside 3 s.
    FakeControlPort silent([](const std::string&, int) { return std::string(); });
    SimControl quiet("127.0.0.1", silent.Port(), 300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(quiet.Command("state16"), SimControlError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    FakeControlPort closing([](const std::string&, int) { return std::string("<close>"); });
    SimControl dropped("127.0.0.1", closing.Port(), 2000);
    EXPECT_THROW(dropped.Command("state16"), SimControlError);
}

TEST(SimControl, ConnectsOnlyToLoopbackAndReportsRefusal) {
    // Only dotted four-part addresses starting with 127 and with parts up to 255 pass; names such
    // as localhost are rejected rather than resolved.
    for (const char* host : {"192.168.1.4", "10.0.0.1", "0.0.0.0", "localhost", "127.0.0",
                             "127.0.0.1.2", "127.0.0.256", ""})
        EXPECT_FALSE(IsLoopbackAddress(host)) << host;
    for (const char* host : {"127.0.0.1", "127.1.2.3"})
        EXPECT_TRUE(IsLoopbackAddress(host)) << host;
    // The constructor refuses a non-loopback host.
    EXPECT_THROW(SimControl("192.168.1.4", 3999, 200), SimControlError);

    std::uint16_t freePort;
    {
        // The listener closes at the end of this block, so its port was free and nothing listens
        // on it afterwards.
        LoopbackSocket probe = LoopbackSocket::Listen();
        freePort = probe.LocalPort();
    }
    EXPECT_THROW(SimControl("127.0.0.1", freePort, 2000), SimControlError);
}

TEST(SimControl, WaitForLogPollsUntilTheLineAppearsIgnoringCase) {
    // The first three polls (index 0 to 2) lack the line; the fourth has it in lower case while
    // the test asks in upper case.
    FakeControlPort port([](const std::string&, int index) {
        return index < 3 ? std::string("open\n.\n")
                         : std::string("open\ntx 28 01 00 00 00 00 0a 33\n.\n");
    });
    SimControl control("127.0.0.1", port.Port(), 2000);
    EXPECT_TRUE(control.WaitForLog16("tx 28 01 00 00 00 00 0A 33", 2000));
    // At least four log16 requests prove the wait kept polling.
    EXPECT_GE(port.Lines().size(), 4u);
    // Nothing ever logs this line, so the wait gives up after its own 100 ms.
    EXPECT_FALSE(control.WaitForLog16("close", 100));
}

} // namespace
