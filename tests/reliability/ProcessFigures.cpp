/*
 * Reads another process's resource figures from outside and compares two readings of them.
 * ReadProcessFigures opens the process by id, takes the handle count, falling back to a count of
 * the system handle table's entries when the count comes back 0, then adds GDI and USER object
 * counts, a count of its windows and its memory counters. GrowthBeyond then takes a start and an
 * end reading and names each figure whose rise passed its allowance, and Describe renders one
 * reading as a line of text.
 */
#include "ProcessFigures.h"

#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace reliability {

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using ProcessHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// SystemHandleInformation (16) and its entries, as NtQuerySystemInformation returns them.
constexpr auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
// The status NtQuerySystemInformation returns when the buffer is too small for the table.
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);

// Entries sit back to back after the count, so HandleTable's one-element array is indexed up to
// count.
struct HandleEntry {
    USHORT processId;
    USHORT creatorBackTraceIndex;
    UCHAR objectTypeIndex;
    UCHAR handleAttributes;
    USHORT handleValue;
    PVOID object;
    ULONG grantedAccess;
};

struct HandleTable {
    ULONG count;
    HandleEntry entries[1];
};

// The process's entries in the system handle table; nothing if the table cannot be read.
std::optional<DWORD> HandlesInSystemTable(DWORD processId) {
    // Starts at 1 MiB. On a length mismatch the buffer takes the larger of double its size and the
    // reported need plus 4096 bytes, and the call is tried again. After eight tries it gives up
    // with nothing.
    std::vector<unsigned char> buffer(1 << 20);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status = NtQuerySystemInformation(
            kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
            continue;
        }
        if (status != 0)
            return std::nullopt;
        const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
        DWORD count = 0;
        // The table lists every process's handles, so the count is only the entries whose process
        // id matches.
        for (ULONG i = 0; i < table->count; ++i)
            count += table->entries[i].processId == processId ? 1 : 0;
        return count;
    }
    return std::nullopt;
}

struct WindowCount {
    DWORD processId;
    DWORD count;
};

// Returns TRUE so the enumeration goes on through every window.
BOOL CALLBACK CountIfOwned(HWND window, LPARAM context) {
    auto* windows = reinterpret_cast<WindowCount*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == windows->processId)
        ++windows->count;
    return TRUE;
}

BOOL CALLBACK CountTopLevelAndChildren(HWND window, LPARAM context) {
    auto* windows = reinterpret_cast<WindowCount*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == windows->processId) {
        ++windows->count;
        // Counts each descendant of an owned top-level window that the same process owns.
        EnumChildWindows(window, CountIfOwned, context);
    }
    return TRUE;
}

DWORD WindowsOf(DWORD processId) {
    WindowCount windows{processId, 0};
    EnumWindows(CountTopLevelAndChildren, reinterpret_cast<LPARAM>(&windows));
    // EnumWindows does not list message-only windows, so they are walked separately as the
    // children of HWND_MESSAGE.
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window != nullptr;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr))
        CountIfOwned(window, reinterpret_cast<LPARAM>(&windows));
    return windows.count;
}

std::string Mebibytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// Notes a figure only when it rose by more than `allowance`. Checking end <= start first keeps a
// shrinking figure from wrapping round in the unsigned subtraction. For example, handles 50 to 61
// with allowance 10 adds "handles grew by 11 (allowed 10)", and entries are joined by "; ".
void NoteGrowth(std::string& out, const char* name, uint64_t start, uint64_t end,
                uint64_t allowance, bool inBytes) {
    if (end <= start || end - start <= allowance)
        return;
    if (!out.empty())
        out += "; ";
    out += name;
    out += " grew by ";
    out += inBytes ? Mebibytes(end - start) : std::to_string(end - start);
    out += " (allowed ";
    out += inBytes ? Mebibytes(allowance) : std::to_string(allowance);
    out += ")";
}

} // namespace

// Returns nothing if the process cannot be opened, its handle count cannot be read, the table
// fallback fails, or its memory counters cannot be read.
std::optional<ProcessFigures> ReadProcessFigures(DWORD processId) {
    const ProcessHandle process(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process)
        return std::nullopt;
    ProcessFigures figures;
    if (!GetProcessHandleCount(process.get(), &figures.handles))
        return std::nullopt;
    // A live process always holds some handle, so a count of 0 is taken as a stub answer and
    // replaced by the table count.
    if (figures.handles == 0) {
        // No running process holds no handle: the call is a stub here.
        const auto counted = HandlesInSystemTable(processId);
        if (!counted)
            return std::nullopt;
        figures.handles = *counted;
        figures.handlesFromTable = true;
    }
    figures.gdiObjects = GetGuiResources(process.get(), GR_GDIOBJECTS);
    figures.userObjects = GetGuiResources(process.get(), GR_USEROBJECTS);
    figures.windows = WindowsOf(processId);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    // cb carries the size of the extended structure, so the call fills PrivateUsage as well.
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                              sizeof memory))
        return std::nullopt;
    figures.workingSet = memory.WorkingSetSize;
    figures.privateBytes = memory.PrivateUsage;
    figures.pagefile = memory.PagefileUsage;
    return figures;
}

std::string GrowthBeyond(const ProcessFigures& start, const ProcessFigures& end,
                         const Allowance& allowance) {
    std::string out;
    NoteGrowth(out, "handles", start.handles, end.handles, allowance.handles, false);
    NoteGrowth(out, "GDI objects", start.gdiObjects, end.gdiObjects, allowance.gdiObjects, false);
    NoteGrowth(out, "USER objects", start.userObjects, end.userObjects, allowance.userObjects,
               false);
    NoteGrowth(out, "windows", start.windows, end.windows, allowance.windows, false);
    NoteGrowth(out, "working set", start.workingSet, end.workingSet, allowance.workingSet, true);
    NoteGrowth(out, "private bytes", start.privateBytes, end.privateBytes, allowance.privateBytes,
               true);
    NoteGrowth(out, "pagefile usage", start.pagefile, end.pagefile, allowance.pagefile, true);
    return out;
}

std::string Describe(const ProcessFigures& figures) {
    return "handles " + std::to_string(figures.handles) +
           (figures.handlesFromTable ? " (table)" : "") + ", GDI " +
           std::to_string(figures.gdiObjects) + ", USER " + std::to_string(figures.userObjects) +
           ", windows " + std::to_string(figures.windows) + ", working set " +
           Mebibytes(figures.workingSet) + ", private " + Mebibytes(figures.privateBytes) +
           ", pagefile " + Mebibytes(figures.pagefile);
}

} // namespace reliability
