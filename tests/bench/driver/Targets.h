#pragma once
// The windows the driver measures: each program, or a baseline client, started, connected to its
// simulated board and ready for clicks.

#include "SimControl.h" // before UiDriver.h: winsock2.h must precede windows.h

#include "UiDriver.h"

#include <optional>
#include <string>

namespace bench {

struct Target {
    std::string name;
    bool board16 = false;
    uidriver::Process process;
    HWND window = nullptr;
    HWND button = nullptr; // the button the clicks go to: relay 1
    int connection = 0;    // the number of its connection in the simulator's log
};

// Each starts the program and connects it the way a user would; throws std::runtime_error with
// what went wrong. `simLog` is the simulator's log file, as a path this process can open.
Target StartVelkor16(const std::wstring& program, SimControl& sim, const std::string& simLog);
Target StartVelkor(const std::wstring& program, SimControl& sim, const std::string& simLog);
// The baseline client connects by itself when it starts.
Target StartClient(const std::wstring& program, bool board16, SimControl& sim,
                   const std::string& simLog);

// Moves the target's window to (x, y) of the screen, so the windows measured side by side do not
// cover each other: a covered button repaints differently.
void Place(const Target& target, int x, int y);

// The text the window system holds for a window. For a window of another process this sends no
// message, so watching a caption does not keep the program busy.
std::wstring StoredText(HWND window);

// Peak memory of a running process, in bytes (GetProcessMemoryInfo).
struct PeakMemory {
    double workingSet;
    double pagefileUsage;
};
std::optional<PeakMemory> ReadPeakMemory(const uidriver::Process& process);

std::string Narrow(const std::wstring& text);

} // namespace bench
