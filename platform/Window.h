// CWnd: a window, either a plain view of a handle or an object bound to its window.
//
// Binding: a CDialog binds at WM_INITDIALOG, a control at SubclassWindow/SubclassDlgItem. A bound
// object gets every later message of its window through its message map, and is unbound at
// WM_NCDESTROY (or when the object is destroyed first, which puts the window's own procedure
// back), so no message ever reaches a dead object. The binding is a property of the window itself;
// there is no table of handles. An object that is not bound is a view: its operations act on the
// handle it was given.
#pragma once

#include "platform/Geometry.h"
#include "platform/Gdi.h"
#include "platform/MessageMap.h"
#include "platform/Menu.h"
#include "platform/Win32.h"

#include <string>

class CWndRef;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {} // a view; not bound
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // The bound object of the child window with this id, or a view of it (see CWndRef).
    CWndRef GetDlgItem(int nID) const;
    void GetWindowText(std::wstring& text) const;
    BOOL SetWindowText(const wchar_t* text);
    BOOL SetWindowText(const std::wstring& text) { return SetWindowText(text.c_str()); }
    BOOL ShowWindow(int nCmdShow);
    BOOL IsIconic() const;
    void GetClientRect(LPRECT rect) const;
    // The system menu as a view (null handle when the window has none, or after a revert).
    CMenu GetSystemMenu(BOOL bRevert) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    HICON SetIcon(HICON hIcon, BOOL bBigIcon); // returns the icon it replaces
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    void ScreenToClient(LPPOINT point) const;
    void Invalidate(BOOL bErase = TRUE);

    // Binds this object to an existing window (a control) by replacing its window procedure.
    // Fails if the object is already bound or the window is bound to another object.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);

    // The bound object of a window, or null when it has none.
    static CWnd* FromBoundHandle(HWND hWnd);

    // The window procedure's processing: the map, else the default. Overridable.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing: the window's own procedure (a control's class procedure, the
    // dialog manager for dialogs), or DefWindowProc.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled, as received.
    LRESULT Default();

protected:
    // Called once the object is bound by SubclassWindow, before messages arrive through the map.
    virtual void PreSubclassWindow() {}
    // The map's search; TRUE when a handler ran (*pResult holds its result).
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // WM_COMMAND: this window's map, then the application's map.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Messages the parent reflects to this child (WM_DRAWITEM); TRUE when handled.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Binding used by SubclassWindow and by dialogs at WM_INITDIALOG.
    void Bind(HWND hWnd);
    void Unbind();

    // Base handlers: each passes its message on to the default processing with its arguments.
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR nIDEvent);

private:
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    static LRESULT CALLBACK BoundWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    bool m_bound = false;
    WNDPROC m_superProc = nullptr; // the window's procedure before binding
    CurrentMessage m_current{};

    friend class CDialog;
};

// What GetDlgItem returns: a borrowed reference to a child window, used as a pointer
// (GetDlgItem(id)->SetWindowText(...)). It points to the object bound to the control when there is
// one, else to a view it holds itself, so it must not outlive the expression or local scope that
// uses it. A missing control gives a null reference (false), whose operations fail harmlessly.
class CWndRef {
public:
    explicit CWndRef(HWND hWnd) : m_view(hWnd), m_bound(CWnd::FromBoundHandle(hWnd)) {}
    CWnd* get() { return m_bound ? m_bound : &m_view; }
    CWnd* operator->() { return get(); }
    explicit operator bool() const { return m_view.GetSafeHwnd() != nullptr; }

private:
    CWnd m_view;
    CWnd* m_bound;
};

namespace platform::crack {

// Unpacking of each map entry's message into its handler's typed arguments.

template <class T>
void SysCommand(T* self, void (T::*f)(UINT, LPARAM), UINT, WPARAM w, LPARAM l, LRESULT&) {
    (self->*f)(static_cast<UINT>(w), l);
}

template <class T> void Paint(T* self, void (T::*f)(), UINT, WPARAM, LPARAM, LRESULT&) {
    (self->*f)();
}

template <class T>
void QueryDragIcon(T* self, HCURSOR (T::*f)(), UINT, WPARAM, LPARAM, LRESULT& r) {
    r = reinterpret_cast<LRESULT>((self->*f)());
}

template <class T>
void CtlColor(T* self, HBRUSH (T::*f)(CDC*, CWnd*, UINT), UINT m, WPARAM w, LPARAM l, LRESULT& r) {
    BorrowedDC dc(reinterpret_cast<HDC>(w));
    CWndRef control(reinterpret_cast<HWND>(l));
    r = reinterpret_cast<LRESULT>((self->*f)(&dc, control.get(), m - WM_CTLCOLORMSGBOX));
}

template <class T>
void MouseMove(T* self, void (T::*f)(UINT, CPoint), UINT, WPARAM w, LPARAM l, LRESULT&) {
    // Signed: positions left of or above the client area are negative.
    (self->*f)(static_cast<UINT>(w),
               CPoint(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))));
}

template <class T>
void EraseBkgnd(T* self, BOOL (T::*f)(CDC*), UINT, WPARAM w, LPARAM, LRESULT& r) {
    BorrowedDC dc(reinterpret_cast<HDC>(w));
    r = (self->*f)(&dc);
}

template <class T>
void SetCursor(T* self, BOOL (T::*f)(CWnd*, UINT, UINT), UINT, WPARAM w, LPARAM l, LRESULT& r) {
    CWndRef window(reinterpret_cast<HWND>(w));
    r = (self->*f)(window.get(), LOWORD(l), HIWORD(l));
}

template <class T> void Timer(T* self, void (T::*f)(UINT_PTR), UINT, WPARAM w, LPARAM, LRESULT&) {
    (self->*f)(static_cast<UINT_PTR>(w));
}

} // namespace platform::crack
