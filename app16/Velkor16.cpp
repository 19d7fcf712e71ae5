/*
 * Holds the board's fixed address and the one application object, whose InitInstance hands the
 * whole run to CVelkor16Dlg as a modal window.
 */
#include "app16/Velkor16.h"

#include "app16/Velkor16Dlg.h"
#include "shell/ShellStartup.h"

const std::wstring g_strBoardAddress = L"192.168.1.4";

BEGIN_MESSAGE_MAP(CVelkor16App, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CVelkor16App::CVelkor16App() {
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

BOOL CVelkor16App::InitInstance() {
    return RunDialogApplication<CVelkor16Dlg>(*this, DialogFailureReport::DebuggerLines);
}

CVelkor16App theApp;
