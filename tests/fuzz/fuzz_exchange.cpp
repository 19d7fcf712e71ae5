// Eight-relay exchanges over a scripted stream: the fuzz input decides what each send returns and
// how the board's bytes come in, cut into receives, or whether the stream ends or fails.
//
// Input, per exchange: relay code, command value, send result (modulo 4: 6, -1, 0, 2). Then, each
// time a receive finds nothing pending, one step byte (modulo 18): 0 the board closed (0), 1 the
// connection failed (-1), k >= 2 that k - 1 bytes arrive, taken from the input. A receive returns
// at most what it asks for; the rest stays pending for later receives, as in a TCP stream. When the
// input runs out the stream reads as closed and the run ends.
#include "FuzzSupport.h"

#include "core8/RelayExchange.h"

#include <cstring>
#include <deque>
#include <vector>

namespace {

constexpr int kFrameSize = 6;

class ScriptedStream {
public:
    explicit ScriptedStream(ByteReader& input) : m_input(input) {}

    // Called before each exchange with what it should send and what its Send returns.
    void BeginExchange(const Frame8& expected, int sendResult) {
        m_expectedFrame = expected;
        m_sendResult = sendResult;
        m_sends = 0;
        m_delivered.clear();
        m_ended = false;
    }

    int Send(const void* buffer, int length, int flags) {
        FUZZ_CHECK(m_sends == 0);                    // one send per exchange
        FUZZ_CHECK(m_delivered.empty() && !m_ended); // and it comes before the receive
        FUZZ_CHECK(flags == 0);
        FUZZ_CHECK(length == kFrameSize);
        FUZZ_CHECK(std::memcmp(buffer, m_expectedFrame.data(), kFrameSize) == 0);
        ++m_sends;
        return m_sendResult;
    }

    int Receive(void* buffer, int length, int flags) {
        FUZZ_CHECK(m_sends == 1);
        FUZZ_CHECK(flags == 0);
        FUZZ_CHECK(!m_ended);               // no read after the stream ended or failed
        FUZZ_CHECK(m_delivered.size() < 3); // three bytes hold the reply: no further wait
        FUZZ_CHECK(length >= 1);
        FUZZ_CHECK(m_delivered.size() + static_cast<size_t>(length) <= MAX_REPLY_SIZE);

        // The exchange's buffer holds nothing it may rely on past what is returned: scribble on
        // all of it (ASan checks it is all the exchange's), then write the bytes that arrived.
        std::memset(buffer, static_cast<int>(0xA5 ^ m_delivered.size()), length);

        if (m_pending.empty()) {
            const int result = NextArrival();
            if (result <= 0) {
                m_ended = true;
                return result;
            }
        }
        const size_t count = m_pending.size() < static_cast<size_t>(length)
                                 ? m_pending.size()
                                 : static_cast<size_t>(length);
        auto* bytes = static_cast<uint8_t*>(buffer);
        for (size_t i = 0; i < count; ++i) {
            bytes[i] = m_pending.front();
            m_delivered.push_back(m_pending.front());
            m_pending.pop_front();
        }
        return static_cast<int>(count);
    }

    int Sends() const { return m_sends; }
    bool Ended() const { return m_ended; }
    bool InputDone() const { return m_inputDone; }
    const std::vector<uint8_t>& Delivered() const { return m_delivered; }

private:
    // Bytes pending after this, or 0 (closed) / -1 (failed).
    int NextArrival() {
        if (m_input.Empty()) {
            m_inputDone = true;
            return 0;
        }
        const int step = m_input.Byte() % 18;
        if (step == 0)
            return 0;
        if (step == 1)
            return -1;
        const uint8_t* bytes = nullptr;
        const size_t count = m_input.Take(static_cast<size_t>(step - 1), &bytes);
        if (count == 0) {
            m_inputDone = true;
            return 0;
        }
        m_pending.insert(m_pending.end(), bytes, bytes + count);
        return static_cast<int>(count);
    }

    ByteReader& m_input;
    std::deque<uint8_t> m_pending;
    std::vector<uint8_t> m_delivered;
    Frame8 m_expectedFrame{};
    int m_sendResult = 0;
    int m_sends = 0;
    bool m_ended = false;
    bool m_inputDone = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int kSendResults[] = {kFrameSize, -1, 0, 2};
    ByteReader input(data, size);
    ScriptedStream stream(input);

    while (input.Remaining() >= 3 && !stream.InputDone()) {
        const uint8_t relayCode = input.Byte();
        const uint8_t value = input.Byte();
        const int sendResult = kSendResults[input.Byte() % 4];
        const Frame8 expected = {0xFD, 0x02, 0x20, relayCode, value, 0x5D};
        stream.BeginExchange(expected, sendResult);

        const auto reply = ExchangeRelayFrame(stream, relayCode, value);

        FUZZ_CHECK(stream.Sends() == 1); // a failed send does not end the exchange
        const auto& delivered = stream.Delivered();
        // A reply exactly when three bytes arrived before the stream ended, built from them.
        FUZZ_CHECK(reply.has_value() == !stream.Ended());
        if (reply) {
            FUZZ_CHECK(delivered.size() >= 3);
            FUZZ_CHECK(reply->relayCode == delivered[1] && reply->state == delivered[2]);
        }
    }
    return 0;
}
