// velkor-bench-flood: floods Velkor16 with unasked status frames at rising rates, then judges,
// from the simulator's log and the driver's caption samples, up to which rate the window showed
// every status within 100 ms. Runs in the sandbox while `velkor-bench status` watches the window.

#include "Judge.h"
#include "Pacer.h"
#include "SimControl.h"
#include "SimLog.h"
#include "Stats.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Printed after any std::invalid_argument message, which covers bad or missing options and numbers
// that std::stoi or std::stod cannot parse.
constexpr char kUsage[] =
    "usage: velkor-bench-flood --log FILE --ready FILE --stop FILE --samples FILE\n"
    "                          [--rates R,R,...] [--seconds S]\n";

// 100 ms in microseconds: the most a sample may lag. In JudgeStep it is also how far past the last
// frame some sample must reach for the step to count as shown in time.
constexpr int64_t kDeadlineUs = 100000;
// 300 ms: the pause after each step's last frame, and how long after that frame samples are still
// judged as part of the step.
constexpr int64_t kTailUs = 300000;
// Before each step: time for the window to catch up with the previous one and show the marker.
constexpr auto kSettle = 1000ms;
// Masks 0 to count-1 must not reach the marker's FFFF.
constexpr int kMaxFramesPerStep = 60000;
// A step whose frames left the simulator this much slower than asked did not test its rate.
constexpr double kRateShortfall = 0.95;
// The final row reads "met" only if the highest passing rate reaches this.
constexpr int kGoalRate = 10000;

// Steps are kept in the order they ran, so the injected frames read back from the log can be cut
// into one marker plus `count` frames per step.
struct Step {
    int rate;
    int count;
};

// Only whether the file opens for reading; its content is not looked at.
bool Exists(const std::string& path) {
    return static_cast<bool>(std::ifstream(path));
}

// Polls every 50 ms. The timeout throws std::runtime_error, so main exits with 1 rather than
// printing the usage.
void WaitForFile(const std::string& path, std::chrono::seconds timeout, const char* what) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error(std::string("timed out waiting for ") + what);
        std::this_thread::sleep_for(50ms);
    }
}

// An empty item, as in "500,,1000", makes std::stoi throw std::invalid_argument, while trailing
// text after a number, as in "500x", is accepted. Empty text gives no rates and so no steps, which
// leaves the highest rate at 0.
std::vector<int> ParseRates(const std::string& text) {
    std::vector<int> rates;
    std::istringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        const int rate = std::stoi(item);
        if (rate <= 0)
            throw std::invalid_argument("bad rate");
        rates.push_back(rate);
    }
    return rates;
}

// The send times of the injected frames, in the order the pacer sent them.
std::vector<int64_t> InjectedFrameTimes(const std::string& log, std::uint64_t from) {
    std::vector<int64_t> times;
    int connection = 0;
    // Only frames written to a sixteen-relay connection and noted as injected count, in log order,
    // so each marker stays ahead of its step's flood frames as they were sent.
    for (const bench::LogEvent& event : bench::ReadLog(log, from)) {
        if (event.kind != bench::LogEvent::Tx || !event.board16 || event.note != "(injected)")
            continue;
        // The first matching frame fixes the connection. Frames logged for a second connection
        // would be counted twice against one step, so they are rejected.
        if (connection != 0 && event.connection != connection)
            throw std::runtime_error("status frames went to more than one connection");
        connection = event.connection;
        times.push_back(event.timeUs);
    }
    return times;
}

// A step that began while the window still caught up with the one before says little by itself.
std::string Verdict(const bench::StepVerdict& verdict, bool rateReached) {
    // The marker check comes first: a step whose marker was never seen is "unsettled" even if its
    // rate was also missed.
    if (!verdict.markerShown)
        return "unsettled";
    if (!rateReached)
        return "not reached";
    return verdict.shownInTime ? "met" : "MISSED";
}

void Run(const std::map<std::string, std::string>& options) {
    auto option = [&](const std::string& name) {
        const auto found = options.find(name);
        if (found == options.end())
            throw std::invalid_argument("missing --" + name);
        return found->second;
    };
    const std::string log = option("log");
    const std::vector<int> rates =
        ParseRates(options.count("rates") ? options.at("rates") : "500,1000,2000,5000,10000,20000");
    const double seconds = options.count("seconds") ? std::stod(options.at("seconds")) : 2.0;
    if (seconds <= 0)
        throw std::invalid_argument("bad --seconds");

    // The ready file is only waited for, and must appear within two minutes.
    WaitForFile(option("ready"), std::chrono::seconds(120), "Velkor16 to connect");
    SimControl sim;
    // Exactly one connection is required: every inject16 goes to each open sixteen-relay
    // connection, and InjectedFrameTimes rejects frames logged for more than one.
    if (sim.Conns16().open != 1)
        throw std::runtime_error("expected Velkor16 alone on the sixteen-relay board");

    // Entries logged before this size are skipped when the frames are read back.
    const std::uint64_t logStart = bench::LogSize(log);
    std::vector<Step> steps;
    bench::Pacer pacer;
    for (int rate : rates) {
        // For example, 20000/s over 2 s gives 40000 frames. 50000/s would give 100000 and is
        // capped at 60000, so that step lasts only 1.2 s, as the message below reports.
        const Step step{rate, std::min(kMaxFramesPerStep, static_cast<int>(rate * seconds))};
        std::fprintf(stderr, "velkor-bench-flood: %d frames/s for %.1f s\n", rate,
                     step.count / static_cast<double>(rate));
        // The marker is drained before the settle pause, so its send is logged ahead of the flood.
        // The window must show it before the first flood frame for the step to be judged.
        pacer.Inject(bench::kMarkerMask);
        pacer.Drain();
        std::this_thread::sleep_for(kSettle);
        pacer.Flood(step.rate, step.count);
        // Draining after the flood makes any inject16 error or lost connection surface in this
        // step, before the tail pause.
        pacer.Drain();
        std::this_thread::sleep_for(std::chrono::microseconds(kTailUs));
        steps.push_back(step);
    }
    // Creating the stop file is all this process sends back. The samples file is then awaited and
    // read once it exists.
    std::ofstream(option("stop")).put('\n');
    WaitForFile(option("samples"), std::chrono::seconds(60), "the caption samples");

    const std::vector<int64_t> sent = InjectedFrameTimes(log, logStart);
    const std::vector<bench::CaptionSample> samples = bench::ReadSamples(option("samples"));
    size_t next = 0;
    int highest = 0;
    bool allBelowPassed = true;
    for (const Step& step : steps) {
        // Each step needs its marker plus count frames. For example, counts 1000 and 2000 use
        // sent[0] and sent[1..1000], then sent[1001] and sent[1002..3001], so 3002 entries.
        if (next + 1 + static_cast<size_t>(step.count) > sent.size())
            throw std::runtime_error("the simulator's log lacks injected frames");
        const int64_t marker = sent[next];
        const std::vector<int64_t> frames(sent.begin() + static_cast<std::ptrdiff_t>(next + 1),
                                          sent.begin() +
                                              static_cast<std::ptrdiff_t>(next + 1 + step.count));
        next += 1 + static_cast<size_t>(step.count);
        const bench::StepVerdict verdict =
            bench::JudgeStep(marker, frames, samples, kTailUs, kDeadlineUs);
        // For example, an asked 10000/s sent at 9400/s falls below 9500 and is "not reached".
        const bool rateReached = verdict.sentRate >= step.rate * kRateShortfall;
        const bool passed = verdict.shownInTime && rateReached;
        // Once a step fails, later passes no longer raise `highest`: with rates 500, 1000 and 2000
        // passing, failing and passing, it stays 500. Rates are taken in the order given, not
        // sorted.
        allBelowPassed = allBelowPassed && passed;
        if (allBelowPassed)
            highest = step.rate;
        std::fprintf(stderr,
                     "velkor-bench-flood: %d/s: sent at %.0f/s, %d samples (%d unsteady), "
                     "marker %s, max lag %.1f ms%s\n",
                     step.rate, verdict.sentRate, verdict.samples, verdict.unsteady,
                     verdict.markerShown ? "shown" : "NOT shown", verdict.maxLagUs / 1000.0,
                     rateReached ? "" : " (the rate was not reached)");
        // One row per step, with the lag in milliseconds against the 100 ms limit.
        std::printf("%s\n", bench::TableRow("Velkor16 status flood " + std::to_string(step.rate) +
                                                "/s (sent " + bench::Fixed(verdict.sentRate, 0) +
                                                "/s), max lag (ms)",
                                            bench::Fixed(verdict.maxLagUs / 1000.0), "", "",
                                            "<= 100", Verdict(verdict, rateReached))
                                .c_str());
    }
    std::printf("%s\n",
                bench::TableRow("Velkor16 highest status rate shown within 100 ms (/s)",
                                std::to_string(highest), "", "", ">= " + std::to_string(kGoalRate),
                                highest >= kGoalRate ? "met" : "MISSED")
                    .c_str());
}

} // namespace

// Arguments come in "--name value" pairs. A name without "--" or without a value is a usage error,
// and a repeated name keeps its last value.
int main(int argc, char** argv) {
    try {
        std::map<std::string, std::string> options;
        for (int i = 1; i < argc; i += 2) {
            const std::string name = argv[i];
            if (name.rfind("--", 0) != 0 || i + 1 >= argc)
                throw std::invalid_argument("bad argument " + name);
            options[name.substr(2)] = argv[i + 1];
        }
        // Usage errors exit with 2, every other failure with 1.
        Run(options);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "velkor-bench-flood: %s\n%s", error.what(), kUsage);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velkor-bench-flood: %s\n", error.what());
        return 1;
    }
    return 0;
}
