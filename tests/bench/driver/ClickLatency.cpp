#include "ClickLatency.h"

#include "Clock.h"
#include "SimLog.h"
#include "Stats.h"

#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

constexpr double kAnswerTimeoutUs = 5e6;
constexpr UINT kIdleTimeoutMs = 5000;
// Between two looks at the caption: short against the latencies measured, long enough that the
// looks leave the processors and the wineserver to the programs.
constexpr int kPollPauseUs = 50;
// Log and driver stamps come from one clock; a frame logged this long before its click means
// the two do not (e.g. the simulator logging in another time zone).
constexpr int64_t kClockSlackUs = 1000;

struct Measured {
    std::vector<int64_t> clickWallUs;
    std::vector<int64_t> captionWallUs;
    std::vector<double> captionUs;
    std::vector<double> frameUs;           // click to the frame's arrival at the board
    std::vector<double> answerToCaptionUs; // the board's answer leaving to the caption seen
};

// One click: the caption must change, which for relay 1 it does with every answer of the board.
// Stamped right before the click is posted, and as soon as the new caption is seen.
void ClickOnce(const Target& target, Measured& measured) {
    const std::wstring before = StoredText(target.button);
    const int64_t wall = WallMicros();
    const int64_t start = Ticks();
    if (!PostMessageW(target.button, BM_CLICK, 0, 0))
        throw std::runtime_error(target.name + ": the click could not be posted");
    for (;;) {
        if (StoredText(target.button) != before)
            break;
        if (TicksToMicros(Ticks() - start) > kAnswerTimeoutUs)
            throw std::runtime_error(target.name + ": the caption did not change after a click");
        PauseMicros(kPollPauseUs);
    }
    const double captionUs = TicksToMicros(Ticks() - start);
    measured.captionWallUs.push_back(WallMicros());
    measured.clickWallUs.push_back(wall);
    measured.captionUs.push_back(captionUs);

    // Outside the measured span: the program finishes the answer (the other captions) before the
    // next click, so every click meets an idle program.
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(target.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kIdleTimeoutMs,
                             &ignored))
        throw std::runtime_error(target.name + " does not answer after a click");
}

// Pairs the clicks with the frames the simulator received on the target's connection, and with
// its answers, in order.
void AddFrameTimes(const Target& target, const std::vector<LogEvent>& events, Measured& measured) {
    std::vector<int64_t> arrivals;
    std::vector<int64_t> answers;
    for (const LogEvent& event : events) {
        if (event.board16 != target.board16 || event.connection != target.connection)
            continue;
        if (event.kind == LogEvent::Rx)
            arrivals.push_back(event.timeUs);
        else if (event.kind == LogEvent::Tx)
            answers.push_back(event.timeUs);
    }
    const size_t clicks = measured.clickWallUs.size();
    if (arrivals.size() != clicks || answers.size() != clicks)
        throw std::runtime_error(target.name + ": " + std::to_string(clicks) + " clicks but " +
                                 std::to_string(arrivals.size()) + " frames and " +
                                 std::to_string(answers.size()) +
                                 " answers in the simulator's log");
    for (size_t i = 0; i < arrivals.size(); ++i) {
        const int64_t delta = arrivals[i] - measured.clickWallUs[i];
        if (delta < -kClockSlackUs)
            throw std::runtime_error(target.name + ": a frame logged " + std::to_string(-delta) +
                                     " us before its click; the clocks disagree (is the "
                                     "simulator logging in UTC?)");
        measured.frameUs.push_back(static_cast<double>(delta));
        measured.answerToCaptionUs.push_back(
            static_cast<double>(measured.captionWallUs[i] - answers[i]));
    }
}

// A figure with a goal, or (`goal` false) one that shows where the time of another goes.
void PrintLatencyRow(const std::string& figure, const std::vector<double>& program,
                     const std::vector<double>& baseline, double percentile, bool goal = true) {
    const double ours = Percentile(program, percentile);
    const double floor = Percentile(baseline, percentile);
    const double ratio = ours / floor;
    const std::string verdict = !goal ? "" : ratio <= 1.5 ? "met" : "MISSED";
    std::printf("%s\n", TableRow(figure, Fixed(ours), Fixed(floor), Fixed(ratio, 2) + "x",
                                 goal ? "<= 1.5x" : "", verdict)
                            .c_str());
}

void PrintMemoryRows(const Target& program, const Target& baseline) {
    const auto ours = ReadPeakMemory(program.process);
    const auto floor = ReadPeakMemory(baseline.process);
    if (!ours || !floor) {
        std::fprintf(stderr, "velkor-bench: cannot read the memory figures of %s\n",
                     program.name.c_str());
        return;
    }
    constexpr double kMiB = 1024.0 * 1024.0;
    auto row = [&](const char* figure, double a, double b) {
        std::printf("%s\n", TableRow(program.name + " " + figure + " (MiB)", Fixed(a / kMiB, 2),
                                     Fixed(b / kMiB, 2), Fixed(a / b, 2) + "x", "", "")
                                .c_str());
    };
    row("peak working set", ours->workingSet, floor->workingSet);
    row("peak pagefile usage", ours->pagefileUsage, floor->pagefileUsage);
}

} // namespace

void RunClickLatency(std::vector<Target>& targets,
                     const std::vector<std::pair<size_t, size_t>>& pairs, const std::string& simLog,
                     const ClickPlan& plan) {
    const std::uint64_t logStart = LogSize(simLog);
    std::vector<Measured> measured(targets.size());
    const int rounds = (plan.clicksPerTarget + plan.block - 1) / plan.block;
    for (int round = 0; round < rounds; ++round) {
        const int clicks = std::min(plan.block, plan.clicksPerTarget - round * plan.block);
        // Each round starts with another target, so none always follows the same one.
        for (size_t turn = 0; turn < targets.size(); ++turn) {
            const size_t index = (turn + static_cast<size_t>(round)) % targets.size();
            for (int click = 0; click < clicks; ++click) {
                ClickOnce(targets[index], measured[index]);
                Sleep(1);
            }
        }
        std::fprintf(stderr, "velkor-bench: clicks: round %d of %d\n", round + 1, rounds);
    }

    const std::vector<LogEvent> events = ReadLog(simLog, logStart);
    for (size_t i = 0; i < targets.size(); ++i)
        AddFrameTimes(targets[i], events, measured[i]);

    for (const auto& [program, baseline] : pairs) {
        const std::string& name = targets[program].name;
        for (double percentile : {50.0, 99.0})
            PrintLatencyRow(name + " click to frame, p" + Fixed(percentile, 0) + " (us)",
                            measured[program].frameUs, measured[baseline].frameUs, percentile);
        for (double percentile : {50.0, 99.0})
            PrintLatencyRow(name + " click to caption, p" + Fixed(percentile, 0) + " (us)",
                            measured[program].captionUs, measured[baseline].captionUs, percentile);
        PrintLatencyRow(name + " of which answer to caption, p50 (us)",
                        measured[program].answerToCaptionUs, measured[baseline].answerToCaptionUs,
                        50, false);
    }
    for (const auto& [program, baseline] : pairs)
        PrintMemoryRows(targets[program], targets[baseline]);
    std::fflush(stdout);
}

} // namespace bench
