/*
 * Runs the start-up steps both programs share, in a fixed order: common controls, the base
 * InitInstance, Windows Sockets, then the remaining services and the registry key.
 */
#include "shell/ShellStartup.h"

#include "platform/Socket.h"
#include "shell/ShellIds.h"

#include <commctrl.h>

namespace shell {

bool StartApplication(CWinApp& app, std::unique_ptr<CShellManager>& shellManager) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    app.CWinApp::InitInstance(); // the base start-up: restart-manager registration

    // A socket failure ends start-up before shellManager is assigned, so the caller holds no shell
    // manager.
    if (!AfxSocketInit()) {
        AfxMessageBox(IDS_SOCKET_INIT_FAILED, MB_OK);
        return false;
    }
    AfxEnableControlContainer();
    shellManager = std::make_unique<CShellManager>();
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    app.SetRegistryKey(L"应用程序向导生成的本地应用程序");
    return true;
}

void WriteDialogFailureLines() {
    ::OutputDebugStringW(L"警告: 对话框创建失败，应用程序将意外终止。\n");
    ::OutputDebugStringW(
        L"警告: 如果您在对话框上使用 MFC 控件，则无法 #define _AFX_NO_MFC_CONTROLS_IN_DIALOGS。\n");
}

} // namespace shell
