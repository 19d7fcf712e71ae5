/*
 * Provides the one application object, the functions that reach it through a file-wide pointer,
 * the application message box and the entry point. The constructor registers the object, so it
 * must exist before wWinMain runs. wWinMain then calls InitInstance once, and the process ends
 * when it returns.
 */
#include "platform/App.h"

#include "platform/ResourceString.h"
#include "platform/Window.h"

#include <vector>

namespace {

CWinApp* g_app = nullptr; // the program's one application object

std::wstring ExecutableBaseName() {
    // Starts at MAX_PATH and doubles the buffer while GetModuleFileNameW fills all of it, since a
    // result equal to the size means the path was cut short.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::wstring();
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::wstring name(path.begin(), path.end());
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        name.erase(0, slash + 1);
    }
    const size_t dot = name.find_last_of(L'.');
    // The check dot > 0 keeps a name that is only an extension, such as ".exe", whole.
    if (dot != std::wstring::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

} // namespace

CWinApp::CWinApp(const wchar_t* pszAppName)
    : m_strAppName(pszAppName != nullptr ? pszAppName : ExecutableBaseName()) {
    g_app = this;
}

CWinApp::~CWinApp() {
    // Only the registered object clears the pointer, so destroying some other CWinApp leaves the
    // registered one reachable.
    if (g_app == this) {
        g_app = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    if (m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART) {
        // No arguments: the programs read no command line.
        ::RegisterApplicationRestart(nullptr, 0);
    }
    return TRUE;
}

void CWinApp::SetRegistryKey(const wchar_t* pszRegistryKey) {
    m_strRegistryKey = pszRegistryKey != nullptr ? pszRegistryKey : L"";
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nIDResource));
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app != nullptr ? g_app->m_pMainWnd : nullptr;
}

int AfxMessageBox(UINT nIDPrompt, UINT nType) {
    std::wstring text;
    if (!LoadResourceString(nIDPrompt, text)) {
        return 0;
    }
    // MB_OK (0) becomes MB_OK | MB_ICONEXCLAMATION, while an icon the caller gave, such as
    // MB_ICONINFORMATION, is kept.
    if ((nType & MB_ICONMASK) == 0) {
        nType |= MB_ICONEXCLAMATION;
    }
    // With no application object, the caption is the executable's base name.
    const std::wstring caption = g_app != nullptr ? g_app->GetAppName() : ExecutableBaseName();
    CWnd* mainWnd = AfxGetMainWnd();
    const HWND owner = mainWnd != nullptr ? mainWnd->GetSafeHwnd() : nullptr;
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), nType);
}

// The entry point of every program: run the one application object. The process ends when
// InitInstance returns; the programs do all their work in the modal loop of their main dialog.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    // InitInstance's result is ignored: the exit code is 0 whenever an application object exists.
    app->InitInstance();
    return 0;
}
