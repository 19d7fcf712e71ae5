#pragma once
// One started program with its main window, driven as a user would: clicks, captions and the
// "Message" boxes. Every wait is bounded.

#include "Panels.h"
#include "UiDriver.h"

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// How long to watch for something that must not happen (a box, a caption change).
inline constexpr uidriver::Timeout kBriefly{700};
// A caption read that takes longer than this counts as the window not answering.
inline constexpr uidriver::Timeout kResponsive{1000};

class ProgramSession {
public:
    // Starts `program` (a Unix path) and waits for its window, restored if it started
    // minimised. Check Started() before use.
    ProgramSession(const std::string& program, const Panel& panel);

    bool Started() const { return window_ != nullptr; }
    bool StartedMinimised() const { return startedMinimised_; }
    HWND Window() const { return window_; }
    DWORD ProcessId() const { return process_.Id(); }
    bool Running() const { return process_.Running(); }
    // The exit code once the program has ended; nothing on time-out.
    std::optional<DWORD> WaitForExit(uidriver::Timeout timeout = uidriver::kDefaultTimeout) const {
        return process_.WaitForExit(timeout);
    }
    void Kill() { process_.Kill(); }

    // A control's text, or "<no answer>" when the window did not give it.
    std::wstring Text(int id) const;
    // A control's text if the window gives it within `timeout`.
    std::optional<std::wstring> TextWithin(int id, uidriver::Timeout timeout) const;
    // The captions of the relays' buttons and All, in order.
    std::vector<std::wstring> Captions() const;
    bool WaitForCaptions(const std::vector<std::wstring>& expected,
                         uidriver::Timeout timeout = uidriver::kDefaultTimeout) const;
    // The window answers a caption read within `timeout`.
    bool Responsive(uidriver::Timeout timeout = kResponsive) const;

    // Posts a click; returns at once, even if the click opens a modal box.
    bool Click(int id) const;
    // Clicks and waits until the click has been handled; false if it was not within `timeout`.
    bool ClickAndWait(int id, uidriver::Timeout timeout = uidriver::kDefaultTimeout) const;
    // Clicks, waits for a "Message" box, reads it and presses OK; nothing if none came.
    std::optional<std::wstring> ClickForBox(int id) const;
    // A "Message" box of this program that shows within `timeout`, left open; null if none.
    HWND FindBox(uidriver::Timeout timeout = uidriver::kDefaultTimeout) const;
    // The text of a "Message" box of this program that shows within `timeout`, which is then
    // dismissed; nothing if none showed.
    std::optional<std::wstring> BoxWithin(uidriver::Timeout timeout) const;

private:
    Panel panel_;
    uidriver::Process process_;
    HWND window_ = nullptr;
    bool startedMinimised_ = false;
};

} // namespace e2e
