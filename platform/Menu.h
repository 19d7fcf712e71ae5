// A borrowed view of a menu owned by someone else, such as a window's system menu.
#pragma once

#include "platform/Win32.h"

class CMenu {
public:
    explicit CMenu(HMENU hMenu = nullptr) : m_hMenu(hMenu) {}

    HMENU GetSafeHmenu() const { return m_hMenu; }
    BOOL AppendMenu(UINT flags, UINT_PTR idNewItem = 0, const wchar_t* newItem = nullptr);

private:
    HMENU m_hMenu;
};
