/*
 * Drives one launched program through its main window by way of the uidriver helpers. The
 * constructor launches the program and finds its window. Every caption read, click and message-box
 * wait after that goes through window_ or the process id, each bounded by a timeout.
 */
#include "ProgramSession.h"

#include <iterator>

namespace reliability {

ProgramSession::ProgramSession(const std::string& program, const std::wstring& title)
    : process_(uidriver::Process::Launch(std::wstring(program.begin(), program.end()))) {
    // window_ stays null on a failed launch, a missing window or a failed restore, so Started()
    // reports false.
    if (!process_)
        return;
    const HWND window = process_.WaitForWindow(title);
    if (window != nullptr && uidriver::IsMinimised(window) && !uidriver::Restore(window))
        return;
    window_ = window;
}

std::wstring ProgramSession::Text(int id) const {
    // The placeholder keeps a failed read in the result, so a Texts comparison with expected
    // captions fails rather than ending early.
    return uidriver::ControlText(window_, id).value_or(L"<no answer>");
}

std::vector<std::wstring> ProgramSession::Texts(int firstId, int lastId) const {
    std::vector<std::wstring> texts;
    for (int id = firstId; id <= lastId; ++id)
        texts.push_back(Text(id));
    return texts;
}

bool ProgramSession::WaitForTexts(int firstId, int lastId,
                                  const std::vector<std::wstring>& expected,
                                  uidriver::Timeout timeout) const {
    return uidriver::WaitUntil([&] { return Texts(firstId, lastId) == expected; }, timeout);
}

std::optional<std::wstring> ProgramSession::TextWithin(int id, uidriver::Timeout timeout) const {
    const HWND control = GetDlgItem(window_, id);
    // Captions of up to 63 characters fit. copied is the number of characters the control wrote,
    // which sets the length of the returned string.
    wchar_t text[64] = {};
    DWORD_PTR copied = 0;
    if (control == nullptr ||
        !SendMessageTimeoutW(control, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, static_cast<UINT>(timeout.count()), &copied))
        return std::nullopt;
    return std::wstring(text, copied);
}

bool ProgramSession::Responsive(uidriver::Timeout timeout) const {
    DWORD_PTR length = 0;
    // Only the answer matters here. SMTO_ABORTIFHUNG makes the call return at once when the window
    // is hung, instead of waiting out the timeout.
    return SendMessageTimeoutW(window_, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG,
                               static_cast<UINT>(timeout.count()), &length) != 0;
}

std::optional<std::wstring> ProgramSession::ClickForBox(int id) {
    if (!uidriver::Click(window_, id))
        return std::nullopt;
    return BoxWithin(uidriver::kDefaultTimeout);
}

bool ProgramSession::ClickAndWait(int id, uidriver::Timeout timeout) {
    return uidriver::ClickAndWait(window_, id, timeout);
}

std::optional<std::wstring> ProgramSession::BoxWithin(uidriver::Timeout timeout) {
    // The box is looked for by this program's process id, so boxes of other programs are ignored.
    return uidriver::DismissMessageBox(process_.Id(), timeout);
}

} // namespace reliability
