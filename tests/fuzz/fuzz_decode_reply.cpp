// One read of the sixteen-relay board's connection, handled as the board socket handles it: pick
// the newest whole status frame, decode from there, turn the result into captions.
#include "FuzzSupport.h"

#include "core16/PanelRules.h"
#include "core16/RelayFrames.h"

#include <string>

namespace {

constexpr size_t kReadBufferSize = 1024; // the socket's receive buffer: no read is longer
constexpr size_t kFrameSize = 8;
constexpr uint8_t kStatusMark = 0x28;

// A byte the decoder may use: what arrived, or zero for a byte the read did not bring.
uint8_t Received(const uint8_t* bytes, size_t length, size_t i) {
    return i < length ? bytes[i] : 0;
}

void CheckOffset(const uint8_t* bytes, size_t length, size_t offset) {
    // The newest frame is the last of the whole status frames that run from the read's start;
    // without such a run the read is decoded from its first byte.
    size_t run = 0;
    while ((run + 1) * kFrameSize <= length && bytes[run * kFrameSize] == kStatusMark)
        ++run;
    FUZZ_CHECK(offset == (run >= 2 ? (run - 1) * kFrameSize : 0));
}

void CheckStatusFrame(const RelayStatus& status, const uint8_t* frame, size_t length) {
    FUZZ_CHECK(status.target == Received(frame, length, 1));
    const uint8_t relays1to8 = Received(frame, length, 6);
    const uint8_t relays9to16 = Received(frame, length, 5);
    for (int k = 0; k < 8; ++k) {
        // Each state is 0 or its own bit's value, and only a received set bit turns it on.
        const int32_t bit = 1 << k;
        FUZZ_CHECK(status.states[k] == 0 || status.states[k] == bit);
        FUZZ_CHECK(status.states[8 + k] == 0 || status.states[8 + k] == bit);
        FUZZ_CHECK((status.states[k] != 0) == ((relays1to8 & bit) != 0));
        FUZZ_CHECK((status.states[8 + k] != 0) == ((relays9to16 & bit) != 0));
    }
}

void CheckSingleReport(const RelayStatus& status, const uint8_t* frame, size_t length) {
    const uint8_t relay = Received(frame, length, 1);
    const uint8_t state = Received(frame, length, 2);
    if (relay == 0xF8) {
        FUZZ_CHECK(status.target == 0);
        FUZZ_CHECK(status.states[0] == (state != 0x80 ? 1 : 0));
    } else {
        FUZZ_CHECK(status.target == relay);
        FUZZ_CHECK(status.states[0] == state);
    }
    for (int i = 1; i < 16; ++i)
        FUZZ_CHECK(status.states[i] == 0);
}

void CheckCaptions(const RelayStatus& status) {
    const auto captions = CaptionsForStatus(status);
    if (status.count != 16) {
        FUZZ_CHECK(!captions);
        return;
    }
    FUZZ_CHECK(captions.has_value());
    bool allOn = true;
    for (int relay = 1; relay <= 16; ++relay) {
        const bool on = status.states[relay - 1] != 0;
        allOn = allOn && on;
        const std::wstring expected = L"Relay-" + std::to_wstring(relay) + (on ? L" On" : L" Off");
        FUZZ_CHECK((*captions)[relay - 1] == expected);
    }
    FUZZ_CHECK((*captions)[16] == (allOn ? L"Relay-All On" : L"Relay-All Off"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0; // a read that returns no bytes is a lost connection, never decoded
    const size_t length = size < kReadBufferSize ? size : kReadBufferSize;
    const auto read = ExactCopy(data, length);

    const size_t offset = LatestStatusOffset(read.get(), length);
    FUZZ_CHECK(offset < length);
    CheckOffset(read.get(), length, offset);

    const uint8_t* frame = read.get() + offset;
    const size_t frameLength = length - offset;
    const RelayStatus status = DecodeReply(frame, frameLength);
    FUZZ_CHECK(status.count == 16 || status.count == 8);
    FUZZ_CHECK((status.count == 16) == (frame[0] == kStatusMark));
    FUZZ_CHECK(status.target >= 0 && status.target <= 255);
    if (status.count == 16)
        CheckStatusFrame(status, frame, frameLength);
    else
        CheckSingleReport(status, frame, frameLength);

    CheckCaptions(status);
    return 0;
}
