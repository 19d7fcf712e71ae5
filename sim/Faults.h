#pragma once

#include <optional>
#include <string>
#include <variant>

namespace sim {

// The misbehaviours a board can be told to show; the default is a well-behaved board.
struct Faults {
    bool silent = false;           // never answer
    bool garbage = false;          // answer with bytes that are no valid reply
    bool refuse = false;           // no listener: connects are refused
    std::optional<int> closeAfter; // close a connection on its N-th frame
    std::optional<int> resetAfter; // the same, with a reset instead of an orderly close
    int splitBytes = 0;            // send replies in pieces of this size (0: whole)
    int splitGapMs = 0;            // pause between pieces
    int delayMs = 0;               // wait this long before answering
    int floodRate = 0;             // unasked status frames per second (sixteen-relay board only)

    bool operator==(const Faults& other) const;
};

// Parses a comma-separated list of modes, e.g. "split:2:10,delay:50", or "none".
// Returns the faults, or a message saying what is wrong.
std::variant<Faults, std::string> ParseFaults(const std::string& spec, bool floodAllowed);

// The canonical text of a fault set ("none" when there is none).
std::string DescribeFaults(const Faults& faults);

} // namespace sim
