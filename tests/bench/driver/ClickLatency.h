#pragma once

#include "Targets.h"

#include <string>
#include <vector>

namespace bench {

struct ClickPlan {
    int clicksPerTarget = 1000;
    int block = 10; // clicks on one target before the next takes its turn
};

// Clicks relay 1 of every target in turns, and prints the table rows: click to frame (the
// simulator's log) and click to caption, p50 and p99, of each program against the baseline
// client of its board; then the peak memory of each. `pairs` are (program, client) indices.
void RunClickLatency(std::vector<Target>& targets,
                     const std::vector<std::pair<size_t, size_t>>& pairs, const std::string& simLog,
                     const ClickPlan& plan);

} // namespace bench
