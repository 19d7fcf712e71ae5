/*
 * Clicks buttons and reads control text in another process's window, finding each control by its
 * id within the given parent. Reads go through SendMessageTimeoutW with SMTO_ABORTIFHUNG, so a
 * hung window gives nothing instead of blocking. The wait helpers poll ControlText until its
 * result meets the condition.
 */
#include "UiDriver.h"

namespace uidriver {

namespace {

// Sends a message that another process answers; false if it did not within kReplyTimeout.
bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                             static_cast<UINT>(kReplyTimeout.count()), &answer))
        return false;
    result = static_cast<LRESULT>(answer);
    return true;
}

} // namespace

bool Click(HWND window, int controlId) {
    const HWND button = GetDlgItem(window, controlId);
    // Posting returns before the button has handled the click, so a click that opens a modal box
    // still returns at once.
    return button && PostMessageW(button, BM_CLICK, 0, 0);
}

bool ClickAndWait(HWND window, int controlId, Timeout timeout) {
    const HWND button = GetDlgItem(window, controlId);
    DWORD_PTR ignored = 0;
    // Sending waits, up to `timeout`, for the click's handler to finish; a handler that opens a
    // modal box holds back the reply.
    return button && SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG,
                                         static_cast<UINT>(timeout.count()), &ignored);
}

std::optional<std::wstring> WindowText(HWND window) {
    LRESULT length = 0;
    if (!IsWindow(window) || !SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0, length))
        return std::nullopt;
    // The length excludes the terminator, so one more slot is allocated; the copied count then
    // trims the string to the text actually returned.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    if (!SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                         copied))
        return std::nullopt;
    text.resize(static_cast<size_t>(copied));
    return text;
}

std::optional<std::wstring> ControlText(HWND window, int controlId) {
    const HWND control = GetDlgItem(window, controlId);
    if (!control)
        return std::nullopt;
    return WindowText(control);
}

bool WaitForControlText(HWND window, int controlId, const std::wstring& text, Timeout timeout) {
    return WaitUntil([&] { return ControlText(window, controlId) == text; }, timeout);
}

std::optional<std::wstring> WaitForControlTextChange(HWND window, int controlId,
                                                     const std::wstring& text, Timeout timeout) {
    std::optional<std::wstring> now;
    if (!WaitUntil(
            [&] {
                now = ControlText(window, controlId);
                // A missing control or an unanswered read does not count as a change.
                return now && *now != text;
            },
            timeout))
        return std::nullopt;
    return now;
}

} // namespace uidriver
