// The application object and the functions that reach it.
//
// The layer's entry point (wWinMain, in App.cpp) runs the one CWinApp of the program: it calls
// InitInstance, and the process ends when InitInstance returns. There is no application message
// loop; the programs live in the modal loop of their main dialog.
#pragma once

#include "platform/MessageMap.h"
#include "platform/Win32.h"

#include <string>

class CWnd;

constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;
constexpr UINT ID_HELP = 0xE146; // 57670

class CWinApp : public CCmdTarget {
public:
    // Registers this object as the program's application (AfxGetApp). The name defaults to the
    // executable's file name without folder and extension.
    explicit CWinApp(const wchar_t* pszAppName = nullptr);
    ~CWinApp() override;

    // Registers the process with the restart manager (RegisterApplicationRestart, no arguments)
    // when m_dwRestartManagerSupportFlags has AFX_RESTART_MANAGER_SUPPORT_RESTART; returns TRUE.
    virtual BOOL InitInstance();

    // Only stores the key's name; nothing is read or written under it.
    void SetRegistryKey(const wchar_t* pszRegistryKey);
    const std::wstring& GetRegistryKey() const { return m_strRegistryKey; }
    const std::wstring& GetAppName() const { return m_strAppName; }

    // An icon resource of the program's module at the system's large-icon size (LoadIcon).
    HICON LoadIcon(UINT nIDResource) const;

    // ID_HELP: there is no help file, so this does nothing.
    afx_msg void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;

private:
    std::wstring m_strAppName;
    std::wstring m_strRegistryKey;
};

CWinApp* AfxGetApp();
// The application's main window object, or null when there is no application or no main window.
CWnd* AfxGetMainWnd();
// The application message box: the text of string nIDPrompt, captioned with the application name,
// owned by the main window when it has one; MB_ICONEXCLAMATION is added when nType names no icon.
// Returns MessageBoxW's result (0 when the string does not exist: nothing is shown).
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK);
