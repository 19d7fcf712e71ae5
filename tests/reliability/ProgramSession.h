#pragma once
// One started program with its main window, driven as a user would: clicks, captions and the
// "Message" boxes. Every wait is bounded.

#include "UiDriver.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

using namespace std::chrono_literals;

// How long to watch for something that must not happen (a box, a caption change).
inline constexpr uidriver::Timeout kBriefly = 700ms;
// A caption read that takes longer than this counts as the window not answering.
inline constexpr uidriver::Timeout kResponsive = 1000ms;

class ProgramSession {
public:
    // Starts `program` (a Unix path) and waits for its window titled `title`, restored if it
    // started minimised. Check Started() before use.
    ProgramSession(const std::string& program, const std::wstring& title);

    bool Started() const { return window_ != nullptr; }
    HWND Window() const { return window_; }
    DWORD ProcessId() const { return process_.Id(); }
    bool Running() const { return process_.Running(); }
    void Kill() { process_.Kill(); }

    // A control's text, or "<no answer>" when the window did not give it.
    std::wstring Text(int id) const;
    // The texts of controls firstId to lastId, in order.
    std::vector<std::wstring> Texts(int firstId, int lastId) const;
    // Waits until controls firstId..lastId show `expected`.
    bool WaitForTexts(int firstId, int lastId, const std::vector<std::wstring>& expected,
                      uidriver::Timeout timeout = uidriver::kDefaultTimeout) const;
    // A control's text if the window gives it within `timeout`.
    std::optional<std::wstring> TextWithin(int id, uidriver::Timeout timeout) const;
    // The window answers a caption read within `timeout`.
    bool Responsive(uidriver::Timeout timeout = kResponsive) const;

    // Clicks, waits for a "Message" box, reads it and presses OK; nothing if none came.
    std::optional<std::wstring> ClickForBox(int id);
    // Clicks and waits until the click has been handled; false if it was not within `timeout`.
    bool ClickAndWait(int id, uidriver::Timeout timeout = uidriver::kDefaultTimeout);
    // The text of a "Message" box of this program that shows within `timeout`, which is then
    // dismissed; nothing if none showed.
    std::optional<std::wstring> BoxWithin(uidriver::Timeout timeout);

private:
    uidriver::Process process_;
    HWND window_ = nullptr;
};

} // namespace reliability
