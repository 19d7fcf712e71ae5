// The cost per call of the rules that run for every board answer: a status frame of the
// sixteen-relay board turned into seventeen captions, and a reply of the eight-relay board
// applied to the nine captions with the tally.

#include "core16/PanelRules.h"
#include "core16/RelayFrames.h"
#include "core8/PanelRules8.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Status frames as the board sends them, one for each mask, so every call decodes other bits.
std::vector<Frame16> StatusFrames() {
    std::vector<Frame16> frames;
    for (unsigned mask = 0; mask < 256; ++mask) {
        const auto high = static_cast<uint8_t>(mask * 37);
        const auto low = static_cast<uint8_t>(mask);
        Frame16 frame{0x28, 0x01, 0x00, 0x00, 0x00, high, low, 0x00};
        frame[7] = FrameChecksum(frame.data());
        frames.push_back(frame);
    }
    return frames;
}

void BM_DecodeReply(benchmark::State& state) {
    const std::vector<Frame16> frames = StatusFrames();
    std::size_t next = 0;
    for (auto _ : state) {
        const Frame16& frame = frames[next++ % frames.size()];
        benchmark::DoNotOptimize(DecodeReply(frame.data(), frame.size()));
    }
}
BENCHMARK(BM_DecodeReply);

void BM_CaptionsForStatus(benchmark::State& state) {
    std::vector<RelayStatus> statuses;
    for (const Frame16& frame : StatusFrames())
        statuses.push_back(DecodeReply(frame.data(), frame.size()));
    std::size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(CaptionsForStatus(statuses[next++ % statuses.size()]));
}
BENCHMARK(BM_CaptionsForStatus);

// What the sixteen-relay program computes for each status frame it shows.
void BM_DecodeReplyAndCaptions(benchmark::State& state) {
    const std::vector<Frame16> frames = StatusFrames();
    std::size_t next = 0;
    for (auto _ : state) {
        const Frame16& frame = frames[next++ % frames.size()];
        benchmark::DoNotOptimize(CaptionsForStatus(DecodeReply(frame.data(), frame.size())));
    }
}
BENCHMARK(BM_DecodeReplyAndCaptions);

// What the eight-relay program computes for each reply: the relays switched one by one, then
// all at once, so the tally meets mixed, all-on and all-off panels.
void BM_ApplyReplyWithTally(benchmark::State& state) {
    std::vector<RelayReply> replies;
    for (uint8_t on : {1, 0})
        for (uint8_t relay = 1; relay <= 8; ++relay)
            replies.push_back({relay, on});
    replies.push_back({RELAY_CODE_ALL, ALL_ON});
    replies.push_back({RELAY_CODE_ALL, ALL_OFF});

    ButtonCaptions captions;
    for (int n = 1; n <= 8; ++n)
        captions.relay[n - 1] = L"Relay-" + std::to_wstring(n) + L" Off";
    captions.all = L"Relay-All Off";
    std::size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ApplyReply(captions, replies[next++ % replies.size()]));
}
BENCHMARK(BM_ApplyReplyWithTally);

} // namespace
