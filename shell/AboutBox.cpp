/*
 * Builds the About dialog and hooks it into a window's system menu. AppendSystemMenuItem adds a
 * separator and a string item, and RunAboutForSysCommand recognises that item's command and shows
 * the dialog modally.
 */
#include "shell/AboutBox.h"

#include "platform/ResourceString.h"
#include "shell/ShellIds.h"

CAboutDlg::CAboutDlg() : CDialogEx(IDD_ABOUT_DIALOG) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialogEx)
END_MESSAGE_MAP()

namespace shell {

void AppendSystemMenuItem(CWnd& wnd, UINT nStringID, UINT nCommand) {
    CMenu sysMenu = wnd.GetSystemMenu(FALSE);
    if (sysMenu.GetSafeHmenu() == nullptr) {
        return;
    }
    std::wstring text;
    // A failed load and an empty string both leave the menu untouched, so a separator is never
    // added without its item.
    if (!LoadResourceString(nStringID, text) || text.empty()) {
        return;
    }
    sysMenu.AppendMenu(MF_SEPARATOR);
    sysMenu.AppendMenu(MF_STRING, nCommand, text.c_str());
}

void AppendAboutMenuItem(CWnd& wnd) {
    AppendSystemMenuItem(wnd, IDS_ABOUT_MENU_TEXT, IDM_SYS_ABOUT);
}

bool RunAboutForSysCommand(UINT nID) {
    if ((nID & 0xFFF0) != IDM_SYS_ABOUT) {
        return false;
    }
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
    return true;
}

} // namespace shell
