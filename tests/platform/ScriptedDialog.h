// Test fixtures: a dialog driven by hooks, and helpers to act on modal boxes from inside their
// own message loops.
#pragma once

#include "platform/Dialog.h"
#include "TestIds.h"

#include <functional>

// Posted by OnInitDialog, so onShown runs once the modal loop is running.
constexpr UINT WM_TEST_SHOWN = WM_APP + 100;
// Ends the dialog with wParam as its result.
constexpr UINT WM_TEST_END = WM_APP + 101;
// What a run that hung ends with.
constexpr int kWatchdogResult = 9999;
constexpr UINT_PTR kWatchdogTimer = 0xBAD;

class ScriptedDialog : public CDialogEx {
public:
    explicit ScriptedDialog(UINT templateId = IDD_TEST_DIALOG, CWnd* parent = nullptr);

    std::function<void(ScriptedDialog&)> onInit;  // in OnInitDialog, after the base's
    std::function<void(ScriptedDialog&)> onShown; // once the modal loop runs
    std::function<void(ScriptedDialog&, UINT_PTR)> onTimer;

    HWND Item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnTestShown(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTestEnd(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// Calls step on a thread timer (every 20 ms, also inside nested modal loops) until it returns
// true or the object goes.
class PollingTimer {
public:
    explicit PollingTimer(std::function<bool()> step);
    PollingTimer(const PollingTimer&) = delete;
    PollingTimer& operator=(const PollingTimer&) = delete;
    ~PollingTimer();
    bool Done() const { return m_done; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    std::function<bool()> m_step;
    UINT_PTR m_id;
    bool m_done = false;
};

// A visible top-level window of this thread with this caption and the dialog class, or null.
HWND FindThreadDialog(const wchar_t* caption);
// Pumps this thread's messages until done() holds or the time-out passes; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000);
std::wstring WindowText(HWND hWnd);
