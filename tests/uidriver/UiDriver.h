#pragma once
// Drives the windows of other processes for end-to-end tests: finds them by title, clicks buttons
// by control id, reads captions and answers the "Message" boxes. Every wait has a time-out and
// polls briefly; nothing sleeps blindly.

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace uidriver {

using Timeout = std::chrono::milliseconds;
inline constexpr Timeout kDefaultTimeout{10000};
// How long a single message to another process may take before it counts as hung.
inline constexpr Timeout kReplyTimeout{5000};

// The title of every message box the programs show.
inline constexpr wchar_t kMessageBoxTitle[] = L"Message";

// The Windows path of a Unix path: Wine maps the Unix root to drive Z: in every prefix it makes.
// Any other path is returned as it is.
std::wstring WindowsPathOf(const std::wstring& path);

// Polls `condition` until it holds; false once `timeout` has passed without it holding.
bool WaitUntil(const std::function<bool()>& condition, Timeout timeout);

// A started program. Move-only; the destructor kills the program if it still runs.
class Process {
public:
    // Starts `program` (a Windows or a Unix path) with `arguments`, already quoted as the program
    // expects. Empty on failure.
    static Process Launch(const std::wstring& program, const std::wstring& arguments = L"");

    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    explicit operator bool() const { return handle_ != nullptr; }
    DWORD Id() const { return id_; }
    bool Running() const;
    // The exit code once the program has ended; nothing on time-out.
    std::optional<DWORD> WaitForExit(Timeout timeout = kDefaultTimeout) const;
    // A visible top-level window of this program titled exactly `title`; null on time-out.
    HWND WaitForWindow(const std::wstring& title, Timeout timeout = kDefaultTimeout) const;
    // Ends the program at once and waits until it is gone.
    void Kill();

private:
    Process(HANDLE handle, DWORD id) : handle_(handle), id_(id) {}
    void Release();

    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

struct WindowInfo {
    HWND handle;
    DWORD processId;
    std::wstring title;
    std::wstring className;
};

// The visible top-level windows, of one process when `processId` is not 0.
std::vector<WindowInfo> TopLevelWindows(DWORD processId = 0);
// A visible top-level window titled exactly `title` (of `processId` when not 0); null on time-out.
HWND FindTopWindow(const std::wstring& title, DWORD processId = 0,
                   Timeout timeout = kDefaultTimeout);

bool IsMinimised(HWND window);
// Restores a minimised window (SC_RESTORE, as from the taskbar); returns once it is back in place,
// false if the window did not answer within `timeout`.
bool Restore(HWND window, Timeout timeout = kDefaultTimeout);
// Posts WM_SYSCOMMAND, so a command that opens a modal box does not block the driver.
bool PostSysCommand(HWND window, WPARAM command);
// Asks the window to close (WM_CLOSE) and waits until it is destroyed.
bool Close(HWND window, Timeout timeout = kDefaultTimeout);
std::optional<RECT> WindowRect(HWND window);
// The client rectangle in client coordinates (left and top are 0).
std::optional<RECT> ClientRect(HWND window);

// Posts a click to button `controlId`; returns at once, even if the click opens a modal box.
bool Click(HWND window, int controlId);
// Clicks and returns once the click has been handled; false if it was not within `timeout`.
bool ClickAndWait(HWND window, int controlId, Timeout timeout = kDefaultTimeout);
// A window's text (WM_GETTEXT); nothing when the window is gone or does not answer.
std::optional<std::wstring> WindowText(HWND window);
std::optional<std::wstring> ControlText(HWND window, int controlId);
// Waits until the control shows exactly `text`.
bool WaitForControlText(HWND window, int controlId, const std::wstring& text,
                        Timeout timeout = kDefaultTimeout);
// Waits until the control shows a text other than `text`, and returns that text.
std::optional<std::wstring> WaitForControlTextChange(HWND window, int controlId,
                                                     const std::wstring& text,
                                                     Timeout timeout = kDefaultTimeout);

// A message box titled "Message" (of `processId` when not 0); null on time-out.
HWND FindMessageBox(DWORD processId = 0, Timeout timeout = kDefaultTimeout);
// The text the box shows (its static text control).
std::optional<std::wstring> MessageBoxText(HWND box);
// Presses the box's OK button and waits until the box is gone.
bool PressOk(HWND box, Timeout timeout = kDefaultTimeout);
// Finds a "Message" box, reads its text and presses OK; nothing if no box came or it stayed.
std::optional<std::wstring> DismissMessageBox(DWORD processId = 0,
                                              Timeout timeout = kDefaultTimeout);

// Captures the whole screen with ImageMagick's import into <VELKOR_SHOTS>/<name>, a Unix
// directory; `name` without an extension gets ".png", and an extension such as ".bmp" picks the
// format. Returns the Unix path of the file; nothing if VELKOR_SHOTS is unset or the capture
// failed.
std::optional<std::wstring> TakeScreenshot(const std::wstring& name);

} // namespace uidriver
