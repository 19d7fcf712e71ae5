/*
 * Starts the measured programs and the baseline clients, brings each one to a restored window, and
 * waits until the simulator counts exactly one new connection for its board. The connection number
 * is then taken from the simulator's log. The result is a Target holding the process, window,
 * board, connection and relay-1 button that the click and sampling code act on. The
 * open-connection count must be taken before the program connects, because the wait compares
 * against it.
 */
#include "Targets.h"

#include "SimLog.h"

#include <psapi.h>

#include <memory>
#include <stdexcept>
#include <type_traits>

namespace bench {

namespace {

using uidriver::Process;

// Control id of a client's relay-1 button.
constexpr int kClientButton = 1001;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// Throws when the process does not start, when no window with the title appears, or when a
// minimised window cannot be restored.
Target Launch(const std::string& name, bool board16, const std::wstring& program,
              const std::wstring& arguments, const std::wstring& title) {
    Target target;
    target.name = name;
    target.board16 = board16;
    target.process = Process::Launch(program, arguments);
    if (!target.process)
        throw std::runtime_error("cannot start " + Narrow(program));
    target.window = target.process.WaitForWindow(title);
    if (target.window == nullptr)
        throw std::runtime_error(name + " showed no window titled " + Narrow(title));
    if (uidriver::IsMinimised(target.window) && !uidriver::Restore(target.window))
        throw std::runtime_error(name + " could not be restored");
    return target;
}

int OpenConnections(SimControl& sim, bool board16) {
    return board16 ? sim.Conns16().open : sim.Conns8().open;
}

// Waits for the connection the target has just opened and finds its number in the log.
void AwaitConnection(Target& target, SimControl& sim, int openBefore, const std::string& simLog) {
    // The condition is equality with openBefore + 1, so the count must grow by exactly one within
    // the default timeout.
    if (!uidriver::WaitUntil([&] { return OpenConnections(sim, target.board16) == openBefore + 1; },
                             uidriver::kDefaultTimeout))
        throw std::runtime_error(target.name + " did not connect to the simulated board");
    // Reads the whole log and takes the newest connection for this board. A result of 0 means none
    // was found, and that throws.
    target.connection = NewestConnection(ReadLog(simLog), target.board16);
    if (target.connection == 0)
        throw std::runtime_error("the simulator's log shows no connection of " + target.name);
}

// Clicks Connect and answers the box, which must report success.
void ConnectProgram(Target& target, int connectId, SimControl& sim, const std::string& simLog) {
    // Read before clicking Connect, so the wait compares against the count that excludes this
    // program.
    const int openBefore = OpenConnections(sim, target.board16);
    if (!uidriver::Click(target.window, connectId))
        throw std::runtime_error(target.name + ": no Connect button");
    const auto text = uidriver::DismissMessageBox(target.process.Id());
    // The box text must equal this literal exactly. A different text, or no box, throws with what
    // was found.
    if (text != L"Connet sucessful.")
        throw std::runtime_error(target.name + " did not connect: " +
                                 (text ? Narrow(*text) : std::string("no message box")));
    AwaitConnection(target, sim, openBefore, simLog);
}

HWND Button(const Target& target, int id) {
    const HWND button = GetDlgItem(target.window, id);
    if (button == nullptr)
        throw std::runtime_error(target.name + ": no button " + std::to_string(id));
    return button;
}

} // namespace

// In this program Connect is control 1005 and relay 1 is 1007. StartVelkor uses 1000 and 1005
// instead.
Target StartVelkor16(const std::wstring& program, SimControl& sim, const std::string& simLog) {
    Target target = Launch("Velkor16", true, program, L"", L"Velkor16");
    ConnectProgram(target, 1005, sim, simLog);
    target.button = Button(target, 1007);
    return target;
}

Target StartVelkor(const std::wstring& program, SimControl& sim, const std::string& simLog) {
    Target target = Launch("Velkor", false, program, L"", L"Velkor");
    ConnectProgram(target, 1000, sim, simLog);
    target.button = Button(target, 1005);
    return target;
}

Target StartClient(const std::wstring& program, bool board16, SimControl& sim,
                   const std::string& simLog) {
    // Counted before the launch because no Connect click is made here. The client gets the board
    // number ("16" or "8") as its argument, and the title it is waited for by carries the same
    // number.
    const int openBefore = OpenConnections(sim, board16);
    const std::wstring board = board16 ? L"16" : L"8";
    Target target = Launch(board16 ? "client16" : "client8", board16, program, board,
                           L"Velkor bench client " + board);
    AwaitConnection(target, sim, openBefore, simLog);
    target.button = Button(target, kClientButton);
    return target;
}

void Place(const Target& target, int x, int y) {
    if (!SetWindowPos(target.window, nullptr, x, y, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
        throw std::runtime_error(target.name + ": its window could not be moved");
}

// At most 63 characters fit, so a longer caption comes back cut short. A failed read leaves the
// zeroed buffer, which gives an empty string.
std::wstring StoredText(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    return text;
}

std::optional<PeakMemory> ReadPeakMemory(const uidriver::Process& process) {
    // OwnedHandle closes the handle on every return. A failed OpenProcess or a failed query gives
    // nullopt.
    const OwnedHandle handle(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process.Id()));
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!handle || !GetProcessMemoryInfo(handle.get(), &counters, sizeof counters))
        return std::nullopt;
    // The byte counts are converted to double because the callers divide them by 1024 * 1024 to
    // get MiB.
    return PeakMemory{static_cast<double>(counters.PeakWorkingSetSize),
                      static_cast<double>(counters.PeakPagefileUsage)};
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    // Each character at or above 128 becomes '?', so L"Relay-é" becomes "Relay-?".
    for (wchar_t c : text)
        narrow += c < 128 ? static_cast<char>(c) : '?';
    return narrow;
}

} // namespace bench
