// Dialogs built from the program's own dialog templates, run modally by DoModal.
#pragma once

#include "platform/Window.h"

// Handed to DoDataExchange. No control is bound to a member anywhere, so it carries only the
// direction of the exchange.
class CDataExchange {
public:
    explicit CDataExchange(BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate) {}
    BOOL m_bSaveAndValidate;
};

class CDialog : public CWnd {
public:
    // The template is a resource of the program's module; pParentWnd, when given, owns the dialog.
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the dialog and runs its own modal loop until EndDialog; returns the EndDialog
    // result, or -1 when the window cannot be created. The owner (the parent given, else the
    // application's main window when it has one) is disabled meanwhile. The window is shown as
    // OnInitDialog left it (a dialog that minimised itself stays minimised); a template without
    // WS_VISIBLE is shown normally.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

protected:
    // Called at WM_INITDIALOG, with the object bound. The base runs DoDataExchange and returns
    // TRUE: the system then gives the focus to the first tab stop.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // The OK command (IDOK: the OK button, or Enter when no push button has the focus) and the
    // Cancel command (IDCANCEL: Escape, the close box) end the dialog with IDOK / IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND ModalOwner() const;
    void RunModalLoop();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_endModal = false;
    int m_nModalResult = -1;
};

// The dialog base the programs derive from; it adds nothing to CDialog here.
class CDialogEx : public CDialog {
public:
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParent = nullptr) : CDialog(nIDTemplate, pParent) {}
};
