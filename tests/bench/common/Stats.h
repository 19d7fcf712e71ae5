#pragma once

#include <string>
#include <vector>

namespace bench {

// The nearest-rank percentile (0 < p <= 100) of the values; 0 for none.
double Percentile(std::vector<double> values, double p);

// One line of the benchmark table, for tests/bench/run.sh to print:
//   row|<figure>|<programs>|<baseline>|<ratio>|<goal>|<verdict>
// Empty fields print as "-".
std::string TableRow(const std::string& figure, const std::string& programs,
                     const std::string& baseline, const std::string& ratio, const std::string& goal,
                     const std::string& verdict);

// "123.4" with the given number of decimals.
std::string Fixed(double value, int decimals = 1);

} // namespace bench
