// The About box of Velkor16 and the system-menu item that opens it. In the main dialog:
//     OnInitDialog (right after the base's): shell::AppendAboutMenuItem(*this);
//     OnSysCommand: if (!shell::RunAboutForSysCommand(nID)) CDialogEx::OnSysCommand(nID, lParam);
#pragma once

#include "platform/Dialog.h"

class CAboutDlg : public CDialogEx {
public:
    CAboutDlg();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};

namespace shell {

// Appends a separator and the item (string IDS_ABOUT_MENU_TEXT, command IDM_SYS_ABOUT) to the
// window's system menu; appends nothing when there is no system menu or the text is missing or
// empty.
void AppendAboutMenuItem(CWnd& wnd);
// The same for any string id and command.
void AppendSystemMenuItem(CWnd& wnd, UINT nStringID, UINT nCommand);

// Runs the About box modally when (nID & 0xFFF0) is IDM_SYS_ABOUT and returns true; otherwise
// returns false and the caller gives the command its default handling.
bool RunAboutForSysCommand(UINT nID);

} // namespace shell
