#include "app8/Velkor.h"

#include "app8/VelkorDlg.h"
#include "shell/ShellStartup.h"

BEGIN_MESSAGE_MAP(CVelkorApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CVelkorApp::CVelkorApp() {
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

BOOL CVelkorApp::InitInstance() {
    return RunDialogApplication<CVelkorDlg>(*this, DialogFailureReport::Silent);
}

// The one application object; the layer's entry point runs it.
CVelkorApp theApp;
