#pragma once
// The long runs: many connections, refused connects, exchanges and a status flood against one
// program each, with its resource figures read at the start and the end. The full runs are
// longrun.sh's; the tests run short versions of the same functions.

#include "ProcessFigures.h"
#include "SimControl.h"

#include <chrono>
#include <optional>
#include <string>

namespace reliability {

struct RunReport {
    std::string run;     // e.g. "Velkor16 connect/close x1000"
    std::string checked; // what the run held the program to
    std::optional<ProcessFigures> start;
    std::optional<ProcessFigures> end;
    std::string figures; // run-specific counts, e.g. connections accepted, flood rate
    std::string failure; // empty when the run passed
    bool Passed() const { return failure.empty(); }
};

struct Programs {
    std::string velkor16; // Unix paths of the executables
    std::string velkor8;
};

// Connect ("Connet sucessful.", Close) and Close (Connect) `cycles` times.
RunReport RunConnectCloseCycles16(const Programs& programs, SimControl& sim, int cycles);
// `attempts` connects to a board that refuses them, each "Connet fail".
RunReport RunRefusedConnects16(const Programs& programs, SimControl& sim, int attempts);
// `exchanges` relay clicks, each answered and shown.
RunReport RunExchanges8(const Programs& programs, SimControl& sim, int exchanges);
// Unasked status frames at `rate` a second for `duration`: the window answers caption reads
// throughout and shows the last status once the flood stops.
RunReport RunStatusFlood16(const Programs& programs, SimControl& sim, int rate,
                           std::chrono::seconds duration);

// "<run>: <figures at start> -> <figures at end>; <counts>", one line for a test's output.
std::string Summary(const RunReport& report);

} // namespace reliability
