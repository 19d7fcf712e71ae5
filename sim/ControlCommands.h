#pragma once

#include <string>
#include <vector>

namespace sim {

class Simulator;

// Runs one line of the control protocol against the simulator; returns the reply lines (the
// closing "." is the caller's). Failures are lines starting with "error: ".
std::vector<std::string> ExecuteControlCommand(Simulator& simulator, const std::string& line);

} // namespace sim
