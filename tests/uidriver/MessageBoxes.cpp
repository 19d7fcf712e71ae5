/*
 * Finds, reads and dismisses the programs' "Message" boxes. A box is a visible top-level
 * dialog-class window of the process titled "Message". Its text is the first Static child that has
 * text. OK is pressed by posting a click and then waiting until the box is destroyed.
 */
#include "UiDriver.h"

namespace uidriver {

namespace {

// The class of every dialog box, message boxes included.
constexpr wchar_t kDialogClass[] = L"#32770";

struct StaticSearch {
    std::optional<std::wstring> text;
};

BOOL CALLBACK FindTextStatic(HWND child, LPARAM context) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, static_cast<int>(std::size(name)));
    if (lstrcmpiW(name, L"Static") != 0)
        return TRUE;
    // The box's icon is a static too, without text; the message is the static that has one.
    auto text = WindowText(child);
    if (!text || text->empty())
        return TRUE;
    reinterpret_cast<StaticSearch*>(context)->text = std::move(text);
    // Returning FALSE stops the enumeration at the first static that has text.
    return FALSE;
}

} // namespace

HWND FindMessageBox(DWORD processId, Timeout timeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (const auto& info : TopLevelWindows(processId))
                if (info.title == kMessageBoxTitle && info.className == kDialogClass) {
                    found = info.handle;
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

std::optional<std::wstring> MessageBoxText(HWND box) {
    StaticSearch search;
    EnumChildWindows(box, FindTextStatic, reinterpret_cast<LPARAM>(&search));
    return search.text;
}

bool PressOk(HWND box, Timeout timeout) {
    const HWND ok = GetDlgItem(box, IDOK);
    if (!ok || !PostMessageW(ok, BM_CLICK, 0, 0))
        return false;
    return WaitUntil([&] { return !IsWindow(box); }, timeout);
}

std::optional<std::wstring> DismissMessageBox(DWORD processId, Timeout timeout) {
    const HWND box = FindMessageBox(processId, timeout);
    if (!box)
        return std::nullopt;
    auto text = MessageBoxText(box);
    // A box whose text cannot be read is left open and counts as none.
    if (!text || !PressOk(box, timeout))
        return std::nullopt;
    return text;
}

} // namespace uidriver
