/*
 * Splits one control line into a command name and an optional argument, runs it against the
 * Simulator, and returns the reply lines. Each command either takes no argument or needs one, and
 * that rule is checked before it acts. Failures come back as a single line starting with "error:
 * ", changes as "ok", and queries as their values.
 */
#include "ControlCommands.h"

#include "Simulator.h"

#include <cstdio>

namespace sim {

namespace {

using Lines = std::vector<std::string>;

Lines Error(const std::string& text) {
    return {"error: " + text};
}
const Lines kOk{"ok"};

// Zero-padded upper-case hex of the given width, so mask 0x0A at width 4 becomes "000A"; the
// buffer fits widths up to seven digits.
std::string MaskHex(unsigned mask, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, mask);
    return text;
}

// Exactly `digits` hex digits, no blanks.
std::optional<unsigned> ParseMask(const std::string& text, std::size_t digits) {
    // The length check comes first, so a wrong digit count or any blank fails; "0F0F" then folds
    // its bytes high byte first into 0x0F0F.
    if (text.size() != digits)
        return std::nullopt;
    auto bytes = ParseHex(text);
    if (!bytes)
        return std::nullopt;
    unsigned mask = 0;
    for (std::uint8_t byte : *bytes)
        mask = mask << 8 | byte;
    return mask;
}

Lines History(const Simulator& simulator, BoardId board) {
    const auto& history = simulator.History(board);
    return Lines(history.begin(), history.end());
}

Lines Counts(const Simulator& simulator, BoardId board) {
    const ConnectionCounts counts = simulator.Counts(board);
    // One line: the accepted count, a blank, then the open count.
    return {std::to_string(counts.accepted) + " " + std::to_string(counts.open)};
}

Lines Fault(Simulator& simulator, BoardId board, const std::string& spec) {
    // The second argument tells ParseFaults whether the spec is for the sixteen-relay board;
    // either a parse error or a SetFaults error becomes an error line.
    auto faults = ParseFaults(spec, board == BoardId::Board16);
    if (auto* error = std::get_if<std::string>(&faults))
        return Error(*error);
    if (auto error = simulator.SetFaults(board, std::get<Faults>(faults)))
        return Error(*error);
    return kOk;
}

Lines SetMask(Simulator& simulator, BoardId board, const std::string& text) {
    const bool is16 = board == BoardId::Board16;
    // The sixteen-relay mask needs exactly four digits and the eight-relay mask two, so "set8 FF"
    // is accepted and "set8 0FF" is not.
    auto mask = ParseMask(text, is16 ? 4 : 2);
    if (!mask)
        return Error(std::string("expected ") + (is16 ? "4" : "2") + " hex digits");
    if (is16)
        simulator.SetMask16(static_cast<std::uint16_t>(*mask));
    else
        simulator.SetMask8(static_cast<std::uint8_t>(*mask));
    return kOk;
}

} // namespace

std::vector<std::string> ExecuteControlCommand(Simulator& simulator, const std::string& line) {
    // Only the first blank splits the line, so "set16  0F0F" with two blanks passes " 0F0F" as the
    // argument, which then fails the digit count.
    const std::size_t blank = line.find(' ');
    const std::string command = line.substr(0, blank);
    const std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);
    const bool hasArgument = !argument.empty();

    // A line that starts with a blank has an empty command and is rejected here.
    if (command.empty())
        return Error("empty command");

    // Commands without an argument.
    if (command == "reset" || command == "log16" || command == "log8" || command == "state16" ||
        command == "state8" || command == "conns16" || command == "conns8" ||
        command == "lastflood16" || command == "quit") {
        if (hasArgument)
            return Error(command + " takes no argument");
        if (command == "reset") {
            if (auto error = simulator.Reset())
                return Error(*error);
            return kOk;
        }
        if (command == "log16")
            return History(simulator, BoardId::Board16);
        if (command == "log8")
            return History(simulator, BoardId::Board8);
        if (command == "state16")
            return {MaskHex(simulator.Mask16(), 4)};
        if (command == "state8")
            return {MaskHex(simulator.Mask8(), 2)};
        if (command == "conns16")
            return Counts(simulator, BoardId::Board16);
        if (command == "conns8")
            return Counts(simulator, BoardId::Board8);
        if (command == "lastflood16") {
            auto mask = simulator.LastFlood16();
            return {mask ? MaskHex(*mask, 4) : "none"};
        }
        simulator.Quit();
        return kOk;
    }

    if (command == "fault16" || command == "fault8" || command == "set16" || command == "set8" ||
        command == "inject16" || command == "reply8") {
        if (!hasArgument)
            return Error(command + " needs an argument");
        if (command == "fault16")
            return Fault(simulator, BoardId::Board16, argument);
        if (command == "fault8")
            return Fault(simulator, BoardId::Board8, argument);
        if (command == "set16")
            return SetMask(simulator, BoardId::Board16, argument);
        if (command == "set8")
            return SetMask(simulator, BoardId::Board8, argument);
        // inject16 and reply8 both take free-form hex bytes, parsed once here before the command
        // decides which one runs.
        auto bytes = ParseHex(argument);
        if (!bytes)
            return Error("'" + argument + "' is not hex bytes");
        if (command == "inject16")
            return {std::to_string(simulator.Inject16(*bytes))};
        simulator.SetNextReply8(*bytes);
        return kOk;
    }

    return Error("unknown command '" + command + "'");
}

} // namespace sim
