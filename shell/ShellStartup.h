// The start-up both programs share: InitInstance is one call,
//     return RunDialogApplication<CVelkor16Dlg>(*this, DialogFailureReport::DebuggerLines);
// It brings up the common controls, the base start-up (restart manager), Windows Sockets and the
// remaining start-up services, runs the main dialog modally as the application's main window, and
// returns FALSE, so the process ends when the dialog closes.
#pragma once

#include "platform/App.h"
#include "platform/StartupServices.h"

#include <memory>

// What to do when the main dialog cannot be created (DoModal gives -1).
enum class DialogFailureReport { Silent, DebuggerLines };

namespace shell {

// Start-up up to the main window. Returns false (after the socket failure message box) when
// Windows Sockets cannot be started; the caller then returns FALSE at once.
bool StartApplication(CWinApp& app, std::unique_ptr<CShellManager>& shellManager);
// The two warning lines for the debugger output.
void WriteDialogFailureLines();

} // namespace shell

template <class MainDialog>
BOOL RunDialogApplication(CWinApp& app, DialogFailureReport failureReport) {
    std::unique_ptr<CShellManager> shellManager;
    if (!shell::StartApplication(app, shellManager)) {
        return FALSE;
    }
    {
        MainDialog dlg;
        app.m_pMainWnd = &dlg;
        if (dlg.DoModal() == -1 && failureReport == DialogFailureReport::DebuggerLines) {
            shell::WriteDialogFailureLines();
        }
        // The window is gone; nothing may reach the object through the application any more.
        app.m_pMainWnd = nullptr;
        shellManager.reset();
    }
    return FALSE;
}
