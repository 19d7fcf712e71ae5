#pragma once
// What the parameterised bad-board tests of both programs share: the ways a board drops a
// connection, and the test names of the modes.

#include <ostream>
#include <string>

namespace reliability {

// The board drops the connection on the frame of a click, without acting on it or answering.
struct LostConnection {
    const char* name;
    const char* fault;
};

inline void PrintTo(const LostConnection& mode, std::ostream* out) {
    *out << mode.fault;
}

inline const LostConnection kLostConnections[] = {{"ClosedAfterAFrame", "close:1"},
                                                  {"Reset", "reset:1"}};

// Names each instance of a parameterised test after the `name` of its mode.
struct ModeName {
    template <class Info> std::string operator()(const Info& info) const { return info.param.name; }
};

} // namespace reliability
