#pragma once
// Resource figures of another process, read from outside through its process id: the figures
// that grow when a program leaks handles, windows or drawing objects, or memory.
//
// Wine answers some of these calls with stubs: GetProcessHandleCount and GetGuiResources give 0,
// and PrivateUsage is 0 for another process. So the handle count falls back to the process's
// entries in the system handle table, and the windows of the process are counted as well (its
// USER objects that matter here: dialogs, controls, the sockets' message-only windows).

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace reliability {

struct ProcessFigures {
    DWORD handles = 0; // GetProcessHandleCount, or the system handle table's count
    bool handlesFromTable = false;
    DWORD gdiObjects = 0;      // GetGuiResources(GR_GDIOBJECTS)
    DWORD userObjects = 0;     // GetGuiResources(GR_USEROBJECTS)
    DWORD windows = 0;         // top-level, child and message-only windows of the process
    uint64_t workingSet = 0;   // bytes
    uint64_t privateBytes = 0; // PrivateUsage, bytes
    uint64_t pagefile = 0;     // PagefileUsage, bytes
};

// How far each figure may grow over a run before it counts as a leak.
struct Allowance {
    DWORD handles;
    DWORD gdiObjects;
    DWORD userObjects;
    DWORD windows;
    uint64_t workingSet;
    uint64_t privateBytes;
    uint64_t pagefile;
};

// The allowance of every run: small beside what one object leaked per cycle or exchange adds up
// to, large enough for a heap that settles after the warm-up.
inline constexpr Allowance kRunAllowance{10, 10, 10, 2, 4u << 20, 2u << 20, 2u << 20};

// Reads the figures of process `processId`; nothing when it cannot be opened or queried.
std::optional<ProcessFigures> ReadProcessFigures(DWORD processId);

// The figures that grew beyond `allowance` from `start` to `end`, named; empty when none did.
std::string GrowthBeyond(const ProcessFigures& start, const ProcessFigures& end,
                         const Allowance& allowance);

// "handles 52, GDI 0, USER 0, windows 21, working set 9.1 MiB, private 0.0 MiB, pagefile 3.2 MiB"
std::string Describe(const ProcessFigures& figures);

} // namespace reliability
