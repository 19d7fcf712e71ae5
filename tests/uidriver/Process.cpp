/*
 * Owns one started process through its handle. Launch creates the process, and moves hand the
 * handle over. Release, run by the destructor and by move assignment, kills a still-running
 * process before closing the handle. Running and WaitForExit test whether the handle is signalled.
 */
#include "UiDriver.h"

#include <utility>

namespace uidriver {

namespace {
constexpr DWORD kKillWaitMilliseconds = 5000;
}

Process Process::Launch(const std::wstring& unixOrWindowsPath, const std::wstring& arguments) {
    const std::wstring program = WindowsPathOf(unixOrWindowsPath);
    // The program is quoted so that a path with spaces stays one argument on the command line.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so a mutable buffer is passed rather than a
    // constant string.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
        return Process();
    // Only the process handle is kept; the thread handle is closed at once.
    CloseHandle(info.hThread);
    return Process(info.hProcess, info.dwProcessId);
}

Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), id_(std::exchange(other.id_, 0)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = std::exchange(other.handle_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Process::~Process() {
    Release();
}

void Process::Release() {
    if (!handle_)
        return;
    Kill();
    CloseHandle(handle_);
    handle_ = nullptr;
    id_ = 0;
}

bool Process::Running() const {
    return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Process::WaitForExit(Timeout timeout) const {
    if (!handle_ ||
        WaitForSingleObject(handle_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(handle_, &code))
        return std::nullopt;
    return code;
}

HWND Process::WaitForWindow(const std::wstring& title, Timeout timeout) const {
    return handle_ ? FindTopWindow(title, id_, timeout) : nullptr;
}

void Process::Kill() {
    if (!Running())
        return;
    // TerminateProcess can return before the process is gone; the wait, bounded at five seconds,
    // lets callers see it as ended.
    TerminateProcess(handle_, 1);
    WaitForSingleObject(handle_, kKillWaitMilliseconds);
}

} // namespace uidriver
