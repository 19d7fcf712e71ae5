#include "platform/Dialog.h"

#include "platform/App.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    if (m_hWnd != nullptr) {
        // Unbind first, so that the destruction's messages never reach this half-destroyed object.
        const HWND hWnd = m_hWnd;
        Unbind();
        ::DestroyWindow(hWnd);
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only WM_INITDIALOG comes here with work to do: the object binds itself and from then on
    // receives every message through its own window procedure, in front of the dialog manager.
    // Everything else returns FALSE so the dialog manager does its default processing.
    if (message != WM_INITDIALOG) {
        return FALSE;
    }
    auto* self = reinterpret_cast<CDialog*>(lParam);
    self->Bind(hWnd);
    self->m_current = {message, wParam, lParam};
    return self->OnInitDialog();
}

HWND CDialog::ModalOwner() const {
    HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (owner == nullptr) {
        CWnd* mainWnd = AfxGetMainWnd();
        if (mainWnd != nullptr && mainWnd != this) {
            owner = mainWnd->GetSafeHwnd();
        }
    }
    return owner != nullptr && ::IsWindow(owner) ? owner : nullptr;
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd != nullptr) {
        return -1;
    }
    m_endModal = false;
    m_nModalResult = -1;
    const HWND owner = ModalOwner();
    const HWND hWnd =
        ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nIDTemplate), owner,
                             &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    if (hWnd == nullptr) {
        if (m_hWnd != nullptr) { // bound, then failed (e.g. OnInitDialog destroyed it)
            Unbind();
        }
        return -1;
    }
    const bool ownerWasEnabled = owner != nullptr && ::IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        ::EnableWindow(owner, FALSE);
    }
    // A dialog shows itself after WM_INITDIALOG only when its template has WS_VISIBLE; show the
    // others as a modal box is expected to be. A window that is visible (perhaps minimised by
    // OnInitDialog) is left exactly as it is.
    if (!m_endModal && m_hWnd != nullptr && !::IsWindowVisible(m_hWnd)) {
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    }
    RunModalLoop();
    // Give the owner back its input before the dialog goes, so that it is activated again.
    if (ownerWasEnabled) {
        ::EnableWindow(owner, TRUE);
    }
    if (m_hWnd != nullptr) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::DestroyWindow(m_hWnd); // unbinds at WM_NCDESTROY
    }
    return m_nModalResult;
}

void CDialog::RunModalLoop() {
    MSG msg;
    while (!m_endModal && m_hWnd != nullptr) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT: end like a Cancel and leave the quit request to the loop outside.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            m_nModalResult = IDCANCEL;
            break;
        }
        if (got == -1) {
            break;
        }
        if (!::IsDialogMessageW(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_endModal = true;
    if (m_hWnd != nullptr) {
        // Wakes the modal loop if it is waiting in GetMessage (EndDialog from a nested loop).
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    }
}

BOOL CDialog::OnInitDialog() {
    CDataExchange dx(FALSE);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}
