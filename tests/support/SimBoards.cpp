/*
 * Answers the fixture's questions about a simulated board by taking that board's connection count
 * or log from SimControl and filtering the log lines by prefix. The connection wait polls until
 * the count matches.
 */
#include "SimBoards.h"

#include <algorithm>

namespace e2e {

namespace {

bool StartsWith(const std::string& line, const std::string& prefix) {
    // rfind from position 0 can only match at the start, so this is a prefix test; an empty prefix
    // always matches.
    return line.rfind(prefix, 0) == 0;
}

SimControl::Connections ConnectionsOf(SimControl& sim, Board board) {
    return board == Board::Relay16 ? sim.Conns16() : sim.Conns8();
}

// The board's log since the last reset, one event a line ("open", "rx ...", "tx ...", ...).
std::vector<std::string> LogOf(SimControl& sim, Board board) {
    return board == Board::Relay16 ? sim.Log16() : sim.Log8();
}

} // namespace

bool WaitForOpenConnections(SimControl& sim, Board board, int count, uidriver::Timeout timeout) {
    // The match is exact, so a count above the one wanted also keeps waiting.
    return uidriver::WaitUntil([&] { return ConnectionsOf(sim, board).open == count; }, timeout);
}

std::vector<std::string> ReceivedFrames(SimControl& sim, Board board) {
    std::vector<std::string> frames;
    for (const std::string& line : LogOf(sim, board))
        if (StartsWith(line, "rx ") || StartsWith(line, "rx-rejected "))
            frames.push_back(line);
    return frames;
}

int TimesLogged(SimControl& sim, Board board, const std::string& prefix) {
    const auto log = LogOf(sim, board);
    return static_cast<int>(std::count_if(
        log.begin(), log.end(), [&](const std::string& line) { return StartsWith(line, prefix); }));
}

} // namespace e2e
