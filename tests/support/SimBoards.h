#pragma once
// The simulator's two boards as the end-to-end tests watch them: connections and frame logs.

#include "SimControl.h"
#include "UiDriver.h"

#include <string>
#include <vector>

namespace e2e {

enum class Board { Relay16, Relay8 };

// Waits until `board` has exactly `count` open connections.
bool WaitForOpenConnections(SimControl& sim, Board board, int count,
                            uidriver::Timeout timeout = uidriver::kDefaultTimeout);
// Every frame the board read, in order: the ones it took ("rx ...") and the ones it rejected
// ("rx-rejected ..."), so a malformed frame shows among them too.
std::vector<std::string> ReceivedFrames(SimControl& sim, Board board);
// How many lines of the board's log start with `prefix`.
int TimesLogged(SimControl& sim, Board board, const std::string& prefix);

} // namespace e2e
