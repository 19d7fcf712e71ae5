// The simulated eight-relay board's side of a connection fed arbitrary chunks: the frames it cuts,
// what it accepts, its relay states and its replies, checked against the board's rules; every
// reply is also applied to a panel as the program applies it, and the panel must show the board.
//
// Input: one byte of start states (relay k+1 on where bit k is set; the panel starts from the
// same), then chunks as described in SimStream.h.
#include "FuzzSupport.h"
#include "SimStream.h"

#include "Board8.h"
#include "core8/PanelRules8.h"
#include "core8/RelayExchange.h"

#include <algorithm>
#include <string>

namespace {

// The board's rules, written out: which command frames it acts on, the states they leave and the
// relay code and state it answers with.
bool ExpectedOutcome(const sim::Board8::Frame& frame, uint8_t& mask, RelayReply& reply) {
    if (frame[0] != 0xFD || frame[1] != 0x02 || frame[2] != 0x20 || frame[5] != 0x5D)
        return false;
    const uint8_t code = frame[3];
    const uint8_t value = frame[4];
    if (code >= 1 && code <= 8) {
        if (value > 1)
            return false;
        const auto bit = static_cast<uint8_t>(1u << (code - 1));
        mask = value ? (mask | bit) : (mask & ~bit);
        reply = {code, value};
        return true;
    }
    if (code == RELAY_CODE_ALL) {
        const bool on = value == ALL_ON; // any other value switches all off
        mask = on ? 0xFF : 0x00;
        reply = {RELAY_CODE_ALL, on ? ALL_ON : ALL_OFF};
        return true;
    }
    return false;
}

std::wstring Caption(int relay, bool on) {
    return L"Relay-" + std::to_wstring(relay) + (on ? L" On" : L" Off");
}

ButtonCaptions PanelShowing(uint8_t mask) {
    ButtonCaptions panel;
    for (int relay = 1; relay <= 8; ++relay)
        panel.relay[relay - 1] = Caption(relay, (mask >> (relay - 1)) & 1);
    panel.all = mask == 0xFF ? L"Relay-All On" : L"Relay-All Off";
    return panel;
}

void CheckPanelShows(const ButtonCaptions& panel, uint8_t mask) {
    for (int relay = 1; relay <= 8; ++relay)
        FUZZ_CHECK(panel.relay[relay - 1] == Caption(relay, (mask >> (relay - 1)) & 1));
    if (mask == 0xFF)
        FUZZ_CHECK(panel.all == L"Relay-All On");
    if (mask == 0x00)
        FUZZ_CHECK(panel.all == L"Relay-All Off");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader input(data, size);
    uint8_t mask = input.Byte();
    sim::Board8 board;
    board.SetMask(mask);
    ButtonCaptions panel = PanelShowing(mask);

    auto asReceived = [](const std::vector<uint8_t>&, uint8_t byte) { return byte; };
    FeedChunks(input, sim::Board8::kFrameSize, asReceived, [&](const sim::Bytes& bytes) {
        sim::Board8::Frame frame;
        std::copy(bytes.begin(), bytes.end(), frame.begin());
        uint8_t expectedMask = mask;
        RelayReply expectedReply{};
        const bool expectAccepted = ExpectedOutcome(frame, expectedMask, expectedReply);

        const auto outcome = board.Handle(frame);
        FUZZ_CHECK(outcome.accepted == expectAccepted);
        FUZZ_CHECK(outcome.rejectReason.empty() == outcome.accepted);
        // The program's frames for the clicks it can make are all acted on.
        if (MakeCommandFrame(frame[3], frame[4]) == Frame8(frame) &&
            ((frame[3] >= 1 && frame[3] <= 8 && frame[4] <= 1) ||
             (frame[3] == RELAY_CODE_ALL && (frame[4] == ALL_ON || frame[4] == ALL_OFF))))
            FUZZ_CHECK(outcome.accepted);

        mask = outcome.accepted ? expectedMask : mask;
        FUZZ_CHECK(board.Mask() == mask);
        if (!outcome.accepted)
            return;

        // 01 <code> <state> 00 00 00 00 00, read by the program as it reads any reply.
        const auto& reply = outcome.reply;
        FUZZ_CHECK(reply[0] == 0x01);
        FUZZ_CHECK(std::all_of(reply.begin() + 3, reply.end(), [](uint8_t b) { return b == 0; }));
        const auto copy = ExactCopy(reply.data(), reply.size());
        const auto parsed = ParseRelayReply(copy.get(), static_cast<int>(reply.size()));
        FUZZ_CHECK(parsed.has_value() && *parsed == expectedReply);
        ApplyReply(panel, *parsed);
        CheckPanelShows(panel, mask);
    });
    return 0;
}
