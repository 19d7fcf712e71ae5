// velkor-bench: the measuring driver. Runs inside the sandbox, with the simulator listening;
// prints table rows (see Stats.h) on standard output and its progress on standard error.

#include "ClickLatency.h"
#include "StartupTime.h"
#include "StatusSampler.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// Printed after any std::invalid_argument, so an unknown mode, a malformed option and a missing
// option all end with this text.
constexpr wchar_t kUsage[] =
    L"usage: velkor-bench clicks  --velkor16 EXE --velkor EXE --client EXE --sim-log FILE\n"
    L"                            [--clicks N] [--block N]\n"
    L"       velkor-bench startup --velkor16 EXE --velkor EXE --dialog EXE [--runs N]\n"
    L"       velkor-bench status  --velkor16 EXE --sim-log FILE --ready FILE --stop FILE\n"
    L"                            --samples FILE\n"
    L"Paths may be Unix paths.\n";

// Holds the `--name value` pairs that follow the mode, keyed by the name without its dashes.
class Options {
public:
    Options(int argc, wchar_t** argv) {
        // Starts at 2 because argv[1] is the mode, and steps by 2 because each option takes two
        // slots: `--clicks 20 --block 5` stores clicks=20 and block=5. A stray word or a trailing
        // flag with no value throws, and a repeated name keeps its last value.
        for (int i = 2; i < argc; i += 2) {
            if (std::wstring(argv[i]).rfind(L"--", 0) != 0 || i + 1 >= argc)
                throw std::invalid_argument("bad argument");
            values_[argv[i] + 2] = argv[i + 1];
        }
    }
    // Required: Text throws when the name is absent. The value is turned into a Windows path,
    // which is how Unix paths are accepted.
    std::wstring Path(const std::wstring& name) const {
        return uidriver::WindowsPathOf(Text(name));
    }
    // Optional, with a fallback. A present value must be positive, and stoi throws
    // invalid_argument on text that is not a number, so both end with the usage text. A number too
    // large throws std::out_of_range, which exits with 1.
    int Number(const std::wstring& name, int fallback) const {
        const auto found = values_.find(name);
        if (found == values_.end())
            return fallback;
        const int value = std::stoi(found->second);
        if (value <= 0)
            throw std::invalid_argument("bad number");
        return value;
    }

private:
    std::wstring Text(const std::wstring& name) const {
        const auto found = values_.find(name);
        if (found == values_.end())
            throw std::invalid_argument("missing --" + bench::Narrow(name));
        return found->second;
    }
    std::map<std::wstring, std::wstring> values_;
};

// Targets 0 and 1 are the sixteen-relay program and its client, and 2 and 3 are the eight-relay
// program and its client. The pairs {0,1} and {2,3} given to RunClickLatency rely on this order,
// as does places[i].
void RunClicks(const Options& options) {
    const std::string simLog = bench::Narrow(options.Path(L"sim-log"));
    bench::ClickPlan plan;
    plan.clicksPerTarget = options.Number(L"clicks", plan.clicksPerTarget);
    plan.block = options.Number(L"block", plan.block);
    SimControl sim;
    sim.Reset();
    std::vector<bench::Target> targets;
    targets.push_back(bench::StartVelkor16(options.Path(L"velkor16"), sim, simLog));
    targets.push_back(bench::StartClient(options.Path(L"client"), true, sim, simLog));
    targets.push_back(bench::StartVelkor(options.Path(L"velkor"), sim, simLog));
    targets.push_back(bench::StartClient(options.Path(L"client"), false, sim, simLog));
    // Each program beside its baseline; none covers another (the screen is 1280 x 1024).
    const POINT places[] = {{0, 0}, {0, 560}, {640, 0}, {640, 560}};
    for (size_t i = 0; i < targets.size(); ++i)
        bench::Place(targets[i], places[i].x, places[i].y);
    bench::RunClickLatency(targets, {{0, 1}, {2, 3}}, simLog, plan);
}

void RunStartup(const Options& options) {
    // The dialog comes last because RunStartupTime takes the last subject as its baseline. The
    // count is 15 runs unless --runs is given.
    bench::RunStartupTime({{"Velkor16", options.Path(L"velkor16"), L"Velkor16"},
                           {"Velkor", options.Path(L"velkor"), L"Velkor"},
                           {"dialog", options.Path(L"dialog"), L"Velkor bench dialog"}},
                          options.Number(L"runs", 15));
}

void RunStatus(const Options& options) {
    SimControl sim;
    sim.Reset();
    bench::RunStatusSampler(
        options.Path(L"velkor16"), sim, bench::Narrow(options.Path(L"sim-log")),
        {options.Path(L"ready"), options.Path(L"stop"), options.Path(L"samples")});
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Options is built before the mode is checked, so a malformed option is reported even when the
    // mode is also wrong.
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    try {
        const Options options(argc, argv);
        if (mode == L"clicks")
            RunClicks(options);
        else if (mode == L"startup")
            RunStartup(options);
        else if (mode == L"status")
            RunStatus(options);
        else
            throw std::invalid_argument("unknown mode");
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "velkor-bench: %s\n", error.what());
        std::fputws(kUsage, stderr);
        // Exit status 2 means a usage error, 1 means any other exception, and 0 means success.
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velkor-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
