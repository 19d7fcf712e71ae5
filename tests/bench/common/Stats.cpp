/*
 * Helpers shared by the benchmark drivers: a nearest-rank percentile over a sorted copy, the
 * pipe-separated table row, and fixed-decimal formatting.
 */
#include "Stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // A 1-based rank: p99 of 10 values gives ceil(9.9) = 10, the largest, and p50 of 4 gives 2.
    // The clamp raises a rank of 0 to 1.
    const auto rank =
        static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

std::string TableRow(const std::string& figure, const std::string& programs,
                     const std::string& baseline, const std::string& ratio, const std::string& goal,
                     const std::string& verdict) {
    return "row|" + figure + "|" + programs + "|" + baseline + "|" + ratio + "|" + goal + "|" +
           verdict;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace bench
