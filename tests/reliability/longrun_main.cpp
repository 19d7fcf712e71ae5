// The long runs, one per start, for longrun.sh (which runs this in the sandbox):
//   reliability_longrun cycles16 N | refused16 N | exchanges8 N | flood16 RATE SECONDS
//       --velkor16 PATH --velkor PATH
// Prints the run's figures, then one tab-separated line for the table:
//   row <run> <checked> <figures at start> <figures at end> <counts> <PASS|FAIL: why>
// Exit status 0 when the run passed.

#include "LongRuns.h"
#include "Narrow.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace reliability;

namespace {

int Usage() {
    std::fprintf(stderr, "usage: reliability_longrun cycles16 N | refused16 N | exchanges8 N | "
                         "flood16 RATE SECONDS --velkor16 PATH --velkor PATH\n");
    return 2;
}

// A positive number, or 0 when the text is none.
int Positive(const std::string& text) {
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() && value > 0 ? value : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> words;
    Programs programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = e2e::Narrow(argv[i]);
        if ((arg == "--velkor16" || arg == "--velkor") && i + 1 < argc)
            (arg == "--velkor16" ? programs.velkor16 : programs.velkor8) = e2e::Narrow(argv[++i]);
        else
            words.push_back(arg);
    }
    if (words.size() < 2 || programs.velkor16.empty() || programs.velkor8.empty())
        return Usage();
    const std::string& run = words[0];
    const int count = Positive(words[1]);
    if (count == 0)
        return Usage();

    try {
        SimControl sim;
        RunReport report;
        if (run == "cycles16" && words.size() == 2) {
            report = RunConnectCloseCycles16(programs, sim, count);
        } else if (run == "refused16" && words.size() == 2) {
            report = RunRefusedConnects16(programs, sim, count);
        } else if (run == "exchanges8" && words.size() == 2) {
            report = RunExchanges8(programs, sim, count);
        } else if (run == "flood16" && words.size() == 3) {
            const int seconds = Positive(words[2]);
            // The flood counts the relay mask up one frame at a time: 65535 frames at most.
            if (seconds == 0 || static_cast<long>(count) * seconds > 65535)
                return Usage();
            report = RunStatusFlood16(programs, sim, count, std::chrono::seconds(seconds));
        } else {
            return Usage();
        }
        const std::string start = report.start ? Describe(*report.start) : "-";
        const std::string end = report.end ? Describe(*report.end) : "-";
        std::printf("%s\n  start: %s\n  end:   %s\n  %s\n  %s\n", report.run.c_str(), start.c_str(),
                    end.c_str(), report.figures.c_str(),
                    report.Passed() ? "PASS" : ("FAIL: " + report.failure).c_str());
        std::printf("row\t%s\t%s\t%s\t%s\t%s\t%s\n", report.run.c_str(), report.checked.c_str(),
                    start.c_str(), end.c_str(), report.figures.c_str(),
                    report.Passed() ? "PASS" : ("FAIL: " + report.failure).c_str());
        std::fflush(stdout);
        return report.Passed() ? 0 : 1;
    } catch (const std::exception& error) {
        std::printf("row\t%s\t-\t-\t-\t-\tFAIL: %s\n", run.c_str(), error.what());
        return 1;
    }
}
