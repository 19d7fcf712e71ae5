#pragma once

#include "Faults.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sim {

// An IPv4 listening address; port 0 lets the system pick one.
struct Endpoint {
    std::uint32_t address = 0; // host byte order
    std::uint16_t port = 0;

    std::string ToString() const;
};

// Numeric IPv4 "A.B.C.D:PORT", restricted to loopback (127.0.0.0/8) and the board address
// 192.168.1.4, the only addresses the simulator may ever listen on.
std::variant<Endpoint, std::string> ParseEndpoint(const std::string& text);

struct Options {
    std::optional<Endpoint> board16; // nothing: board switched off
    std::optional<Endpoint> board8;
    Endpoint control;
    std::string logFile; // empty: standard output
    Faults faults16;
    Faults faults8;
    bool showHelp = false;
};

// Parses the command line (without the program name); returns the options or what is wrong.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args);

std::string UsageText();

} // namespace sim
