/*
 * ScriptedDialog runs a test's hooks at fixed points of a modal dialog's life: onInit inside
 * OnInitDialog, onShown from a message posted there and so handled by the running modal loop, and
 * onTimer for every timer except the watchdog, which ends a stuck run after 10 s with
 * kWatchdogResult. PollingTimer keeps its live instance in a global that its thread-timer callback
 * reads. FindThreadDialog and PumpUntil let a hook reach boxes opened by nested modal loops and
 * wait for messages while it runs.
 */
#include "ScriptedDialog.h"

#include <vector>

BEGIN_MESSAGE_MAP(ScriptedDialog, CDialogEx)
ON_WM_TIMER()
ON_MESSAGE(WM_TEST_SHOWN, &ScriptedDialog::OnTestShown)
ON_MESSAGE(WM_TEST_END, &ScriptedDialog::OnTestEnd)
END_MESSAGE_MAP()

ScriptedDialog::ScriptedDialog(UINT templateId, CWnd* parent) : CDialogEx(templateId, parent) {}

BOOL ScriptedDialog::OnInitDialog() {
    CDialogEx::OnInitDialog();
    // Started before onInit, so a script that never ends the dialog still returns kWatchdogResult
    // after 10 s instead of hanging the test run.
    SetTimer(kWatchdogTimer, 10000);
    if (onInit) {
        onInit(*this);
    }
    // Posted rather than called so onShown runs only once the dialog is shown and its modal loop
    // is dispatching messages.
    PostMessage(WM_TEST_SHOWN);
    return TRUE;
}

void ScriptedDialog::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kWatchdogTimer) {
        EndDialog(kWatchdogResult);
    } else if (onTimer) {
        onTimer(*this, nIDEvent);
    }
}

LRESULT ScriptedDialog::OnTestShown(WPARAM, LPARAM) {
    if (onShown) {
        onShown(*this);
    }
    return 0;
}

LRESULT ScriptedDialog::OnTestEnd(WPARAM wParam, LPARAM) {
    EndDialog(static_cast<int>(wParam));
    return 0;
}

namespace {
// Tick gets no object pointer, so it reads this; a second PollingTimer would replace the first
// here.
PollingTimer* g_polling = nullptr; // one at a time is all the tests need
}

PollingTimer::PollingTimer(std::function<bool()> step) : m_step(std::move(step)) {
    g_polling = this;
    // A null window makes this a thread timer, so any loop on this thread dispatches it, including
    // MessageBoxW's own.
    m_id = ::SetTimer(nullptr, 0, 20, &PollingTimer::Tick);
}

PollingTimer::~PollingTimer() {
    ::KillTimer(nullptr, m_id);
    g_polling = nullptr;
}

void CALLBACK PollingTimer::Tick(HWND, UINT, UINT_PTR, DWORD) {
    // Once step returns true, m_done stops any further calls to it.
    if (g_polling != nullptr && !g_polling->m_done && g_polling->m_step()) {
        g_polling->m_done = true;
    }
}

namespace {

struct FindRequest {
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK MatchDialog(HWND hWnd, LPARAM lParam) {
    auto* request = reinterpret_cast<FindRequest*>(lParam);
    wchar_t className[32] = {};
    ::GetClassNameW(hWnd, className, 32);
    // "#32770" is the system dialog class, which message boxes also use.
    if (::IsWindowVisible(hWnd) && std::wstring(className) == L"#32770" &&
        WindowText(hWnd) == request->caption) {
        request->found = hWnd;
        // FALSE stops the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND FindThreadDialog(const wchar_t* caption) {
    FindRequest request{caption, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &MatchDialog, reinterpret_cast<LPARAM>(&request));
    return request.found;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        // Unsigned subtraction keeps the elapsed time correct even if GetTickCount wraps.
        if (::GetTickCount() - start > timeoutMs) {
            return false;
        }
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(5);
    }
    return true;
}

std::wstring WindowText(HWND hWnd) {
    std::vector<wchar_t> buffer(static_cast<size_t>(::GetWindowTextLengthW(hWnd)) + 1);
    const int length = ::GetWindowTextW(hWnd, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), static_cast<size_t>(length > 0 ? length : 0));
}
