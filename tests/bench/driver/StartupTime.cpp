#include "StartupTime.h"

#include "Clock.h"
#include "Stats.h"
#include "Targets.h"

#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

constexpr double kStartTimeoutUs = 30e6;

// Created, shown or not: a dialog box shows itself only once its queue first runs empty, while
// Velkor16 shows its window minimised from within its initialisation.
bool HasWindow(DWORD processId, const std::wstring& title) {
    const HWND window = FindWindowW(nullptr, title.c_str());
    DWORD owner = 0;
    return window != nullptr && GetWindowThreadProcessId(window, &owner) && owner == processId;
}

// From just before CreateProcess to the first poll that finds the main window. The poll
// sleeps a millisecond between looks, so the starting program keeps the processor.
double TimeOneStart(const StartupSubject& subject) {
    const int64_t start = Ticks();
    uidriver::Process process = uidriver::Process::Launch(subject.program);
    if (!process)
        throw std::runtime_error("cannot start " + subject.name);
    while (!HasWindow(process.Id(), subject.title)) {
        if (!process.Running())
            throw std::runtime_error(subject.name + " ended before it made its window");
        if (TicksToMicros(Ticks() - start) > kStartTimeoutUs)
            throw std::runtime_error(subject.name + " made no window");
        Sleep(1);
    }
    const double elapsed = TicksToMicros(Ticks() - start);
    process.Kill();
    return elapsed;
}

} // namespace

void RunStartupTime(const std::vector<StartupSubject>& subjects, int runs) {
    std::vector<std::vector<double>> times(subjects.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t turn = 0; turn < subjects.size(); ++turn) {
            const size_t index = (turn + static_cast<size_t>(run)) % subjects.size();
            times[index].push_back(TimeOneStart(subjects[index]) / 1000.0);
            // Let Wine finish tearing the ended process down before the next start.
            Sleep(200);
        }
        std::fprintf(stderr, "velkor-bench: start-up: run %d of %d\n", run + 1, runs);
    }
    const double baseline = Percentile(times.back(), 50);
    for (size_t i = 0; i + 1 < subjects.size(); ++i) {
        const double median = Percentile(times[i], 50);
        const double ratio = median / baseline;
        std::printf("%s\n", TableRow(subjects[i].name + " start-up to window, median (ms)",
                                     Fixed(median), Fixed(baseline), Fixed(ratio, 2) + "x",
                                     "<= 1.2x", ratio <= 1.2 ? "met" : "MISSED")
                                .c_str());
    }
    std::fflush(stdout);
}

} // namespace bench
