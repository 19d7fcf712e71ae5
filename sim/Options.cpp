/*
 * Turns the command line into Options, starting from fixed defaults that each flag may override,
 * with later flags replacing earlier ones. Endpoint flags go through ParseEndpoint, which splits
 * at the last colon, parses a strict dotted quad and a decimal port, and allows only loopback or
 * the board address. Fault flags go to ParseFaults, with flood allowed only for --fault16. Each
 * error comes back as text, prefixed with the flag it concerns.
 */
#include "Options.h"

namespace sim {

namespace {

constexpr std::uint32_t kBoardAddress = 0xC0A80104; // 192.168.1.4
constexpr std::uint32_t kLoopbackNet = 0x7F000000;  // 127.0.0.0/8

std::optional<std::uint32_t> ParseDottedQuad(const std::string& text) {
    std::uint32_t address = 0;
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
        std::size_t start = i;
        unsigned value = 0;
        // The three-digit cap keeps value at or below 999 before the 255 check, so it cannot
        // overflow.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
            value = value * 10 + static_cast<unsigned>(text[i++] - '0');
        if (i == start || value > 255)
            return std::nullopt;
        address = address << 8 | value;
        if (++parts < 4) {
            if (i >= text.size() || text[i] != '.')
                return std::nullopt;
            ++i;
        }
    }
    if (i != text.size())
        return std::nullopt;
    return address;
}

} // namespace

// Unpacks the host-order address byte by byte, most significant first, matching ParseDottedQuad.
std::string Endpoint::ToString() const {
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF) + ":" +
           std::to_string(port);
}

std::variant<Endpoint, std::string> ParseEndpoint(const std::string& text) {
    // The last colon separates the port. A dotted quad contains no colon, so any earlier colon
    // makes the address part fail.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return "'" + text + "' is not ADDR:PORT";
    auto address = ParseDottedQuad(text.substr(0, colon));
    if (!address)
        return "'" + text + "' does not start with a numeric IPv4 address";
    if ((*address & 0xFF000000) != kLoopbackNet && *address != kBoardAddress)
        return "'" + text + "': only loopback (127.x.x.x) and 192.168.1.4 are allowed";
    const std::string port = text.substr(colon + 1);
    unsigned value = 0;
    // Checking value before each multiply stops long digit strings from overflowing, since 65535 *
    // 10 + 9 fits in unsigned.
    for (char c : port) {
        if (c < '0' || c > '9' || value > 65535)
            return "'" + text + "' has a bad port";
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // An empty port leaves value at 0, so it is rejected explicitly. Port 0 itself is allowed and
    // means the system picks one.
    if (port.empty() || value > 65535)
        return "'" + text + "' has a bad port";
    return Endpoint{*address, static_cast<std::uint16_t>(value)};
}

std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& args) {
    Options options;
    // Defaults, which any later flag may replace.
    options.board16 = Endpoint{kBoardAddress, 3000};
    options.board8 = Endpoint{kBoardAddress, 30000};
    options.control = Endpoint{0x7F000001, 3999};

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Help does not end parsing, so an invalid argument after it still returns an error.
        if (name == "--help" || name == "-h") {
            options.showHelp = true;
            continue;
        }
        if (name != "--board16" && name != "--board8" && name != "--control" && name != "--log" &&
            name != "--fault16" && name != "--fault8")
            return "unknown argument '" + name + "'";
        // A value-taking flag given as the last argument has nothing to consume.
        if (i + 1 == args.size())
            return name + " needs a value";
        const std::string& value = args[++i];

        if (name == "--board16" || name == "--board8") {
            std::optional<Endpoint>& board = name == "--board16" ? options.board16 : options.board8;
            // Only the board flags accept "off". The control port cannot be switched off.
            if (value == "off") {
                board.reset();
                continue;
            }
            auto endpoint = ParseEndpoint(value);
            if (auto* error = std::get_if<std::string>(&endpoint))
                return name + ": " + *error;
            board = std::get<Endpoint>(endpoint);
        } else if (name == "--control") {
            auto endpoint = ParseEndpoint(value);
            if (auto* error = std::get_if<std::string>(&endpoint))
                return name + ": " + *error;
            options.control = std::get<Endpoint>(endpoint);
        } else if (name == "--log") {
            // An empty name is refused because an empty logFile means standard output.
            if (value.empty())
                return "--log needs a file name";
            options.logFile = value;
        } else {
            // Only the two fault flags reach this branch, because every other name was rejected or
            // handled above.
            const bool is16 = name == "--fault16";
            auto faults = ParseFaults(value, is16);
            if (auto* error = std::get_if<std::string>(&faults))
                return name + ": " + *error;
            (is16 ? options.faults16 : options.faults8) = std::get<Faults>(faults);
        }
    }
    return options;
}

std::string UsageText() {
    return R"(usage: velkor-sim [--board16 ADDR:PORT|off] [--board8 ADDR:PORT|off]
                  [--control ADDR:PORT] [--log FILE] [--fault16 SPEC] [--fault8 SPEC]

Simulates the sixteen-relay board (default 192.168.1.4:3000) and the eight-relay board
(default 192.168.1.4:30000). A text control port (default 127.0.0.1:3999) drives tests.
Addresses are numeric IPv4, loopback (127.x.x.x) or 192.168.1.4 only; port 0 picks a free port.
Every frame received and sent is logged, one line each, to FILE or standard output.
Prints "velkor-sim: ready" on standard error once listening; SIGTERM or SIGINT ends it.

SPEC is "none" or a comma-separated list of modes, e.g. "split:2:10,delay:50":
  silent        never answer (the frames still act on the relays)
  garbage       answer each frame with EE EE EE EE EE EE EE EE (no valid reply)
  refuse        close the listener so that connects are refused; leaving the mode listens again
  close:N       close a connection on its N-th frame (counted from its opening or from when the
                mode was set); that frame is logged but neither acted on nor answered; N=0 closes
                each new connection at once
  reset:N       as close:N, but the connection is reset (RST)
  split:K:MS    send each reply in K-byte pieces, MS milliseconds apart
  delay:MS      send each reply MS milliseconds after its frame arrived
  flood:RATE    (board16 only) send RATE status frames per second, unasked, to every connection;
                each sets the relays to the next value of a counter
silent excludes garbage, close excludes reset; the others combine.
)";
}

} // namespace sim
