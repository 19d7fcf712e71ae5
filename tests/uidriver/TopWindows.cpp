#include "UiDriver.h"

namespace uidriver {

namespace {

std::wstring TitleOf(HWND window) {
    // For another process's window this reads the stored caption and sends no message, so a
    // program that hangs cannot stall the enumeration.
    wchar_t title[512] = {};
    GetWindowTextW(window, title, static_cast<int>(std::size(title)));
    return title;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return name;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    auto& found = *reinterpret_cast<std::vector<WindowInfo>*>(context);
    if (IsWindowVisible(window)) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        found.push_back({window, processId, TitleOf(window), ClassOf(window)});
    }
    return TRUE;
}

} // namespace

std::vector<WindowInfo> TopLevelWindows(DWORD processId) {
    std::vector<WindowInfo> all;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
    if (processId == 0)
        return all;
    std::vector<WindowInfo> own;
    for (auto& info : all)
        if (info.processId == processId)
            own.push_back(std::move(info));
    return own;
}

HWND FindTopWindow(const std::wstring& title, DWORD processId, Timeout timeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (const auto& info : TopLevelWindows(processId))
                if (info.title == title) {
                    found = info.handle;
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

bool IsMinimised(HWND window) {
    return IsIconic(window) != FALSE;
}

bool Restore(HWND window, Timeout timeout) {
    // Sent, not posted: the reply comes once the window has been restored to its place, while the
    // style alone may show "not minimised" before the window has moved.
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(window, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG,
                             static_cast<UINT>(timeout.count()), &ignored))
        return false;
    return !IsMinimised(window);
}

bool PostSysCommand(HWND window, WPARAM command) {
    return PostMessageW(window, WM_SYSCOMMAND, command, 0) != FALSE;
}

bool Close(HWND window, Timeout timeout) {
    if (!PostMessageW(window, WM_CLOSE, 0, 0))
        return false;
    return WaitUntil([&] { return !IsWindow(window); }, timeout);
}

std::optional<RECT> WindowRect(HWND window) {
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        return std::nullopt;
    return rect;
}

std::optional<RECT> ClientRect(HWND window) {
    RECT rect{};
    if (!GetClientRect(window, &rect))
        return std::nullopt;
    return rect;
}

} // namespace uidriver
