/*
 * Wraps one launched program: the constructor starts it, waits for its titled window, restores the
 * window if it started minimised, and only then records the handle, so every later read or click
 * goes through that window. Caption reads go through bounded messages, so a hung program yields a
 * placeholder or nothing rather than a stall. Message boxes are found by the process id, not
 * through the main window.
 */
#include "ProgramSession.h"

#include <iterator>

namespace e2e {

ProgramSession::ProgramSession(const std::string& program, const Panel& panel)
    : panel_(panel),
      process_(uidriver::Process::Launch(std::wstring(program.begin(), program.end()))) {
    // Each early return leaves window_ null, so Started() reports false.
    if (!process_)
        return;
    const HWND window = process_.WaitForWindow(panel.title);
    if (window == nullptr)
        return;
    startedMinimised_ = uidriver::IsMinimised(window);
    // A minimised window is restored before use; if the restore fails, the session counts as not
    // started.
    if (startedMinimised_ && !uidriver::Restore(window))
        return;
    window_ = window;
}

std::wstring ProgramSession::Text(int id) const {
    return uidriver::ControlText(window_, id).value_or(L"<no answer>");
}

std::optional<std::wstring> ProgramSession::TextWithin(int id, uidriver::Timeout timeout) const {
    const HWND control = GetDlgItem(window_, id);
    // Text longer than 63 characters is cut off, since WM_GETTEXT fills at most the buffer less
    // its terminator; `copied` holds the number of characters copied.
    wchar_t text[64] = {};
    DWORD_PTR copied = 0;
    if (control == nullptr ||
        !SendMessageTimeoutW(control, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, static_cast<UINT>(timeout.count()), &copied))
        return std::nullopt;
    return std::wstring(text, copied);
}

std::vector<std::wstring> ProgramSession::Captions() const {
    std::vector<std::wstring> captions;
    for (int id = panel_.firstCaption; id <= panel_.lastCaption; ++id)
        captions.push_back(Text(id));
    return captions;
}

bool ProgramSession::WaitForCaptions(const std::vector<std::wstring>& expected,
                                     uidriver::Timeout timeout) const {
    // Captions() is read again on every poll, so a window that does not answer gives "<no answer>"
    // captions and the wait runs to its time-out.
    return uidriver::WaitUntil([&] { return Captions() == expected; }, timeout);
}

bool ProgramSession::Responsive(uidriver::Timeout timeout) const {
    DWORD_PTR length = 0;
    return SendMessageTimeoutW(window_, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG,
                               static_cast<UINT>(timeout.count()), &length) != 0;
}

bool ProgramSession::Click(int id) const {
    return uidriver::Click(window_, id);
}

bool ProgramSession::ClickAndWait(int id, uidriver::Timeout timeout) const {
    return uidriver::ClickAndWait(window_, id, timeout);
}

std::optional<std::wstring> ProgramSession::ClickForBox(int id) const {
    if (!Click(id))
        return std::nullopt;
    // The click is posted, so a modal box it opens cannot block this call before the box is looked
    // for.
    return BoxWithin(uidriver::kDefaultTimeout);
}

HWND ProgramSession::FindBox(uidriver::Timeout timeout) const {
    return uidriver::FindMessageBox(process_.Id(), timeout);
}

std::optional<std::wstring> ProgramSession::BoxWithin(uidriver::Timeout timeout) const {
    return uidriver::DismissMessageBox(process_.Id(), timeout);
}

} // namespace e2e
