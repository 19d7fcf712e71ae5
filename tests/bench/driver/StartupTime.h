#pragma once

#include <string>
#include <vector>

namespace bench {

struct StartupSubject {
    std::string name;
    std::wstring program;
    std::wstring title; // of its main window
};

// Starts each subject `runs` times, in turns, timing process start to its main window existing;
// prints each program's median against the baseline's. The last subject is the baseline.
void RunStartupTime(const std::vector<StartupSubject>& subjects, int runs);

} // namespace bench
