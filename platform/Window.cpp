/*
 * Binds a C++ window object to an existing HWND by storing the object in a window property and
 * replacing the window procedure. Every message then goes through WindowProc and OnWndMsg into the
 * class's message map, and falls back to the replaced procedure when no entry handles it. Commands
 * go to the window's map first, then to the application object. Owner-drawn control items go first
 * to a bound child. The message in progress is remembered so Default can replay it, and the
 * binding is undone on WM_NCDESTROY or on destruction.
 */
#include "platform/Window.h"

#include "platform/App.h"

#include <vector>

namespace {

// The window property that holds the bound object.
constexpr const wchar_t* kBindingProperty = L"Velkor.Platform.CWnd";

} // namespace

// Undoes the binding when the object dies before its window, so the window stops routing messages
// to the freed object.
CWnd::~CWnd() {
    if (m_bound) {
        Unbind();
    }
}

// Returns the object that Bind stored; null for a null handle or a window that was never bound.
CWnd* CWnd::FromBoundHandle(HWND hWnd) {
    if (hWnd == nullptr) {
        return nullptr;
    }
    return static_cast<CWnd*>(::GetPropW(hWnd, kBindingProperty));
}

// The property is set before the procedure is swapped, so the first message reaching
// BoundWindowProc already finds this object. The previous procedure is kept in m_superProc for
// DefWindowProc.
void CWnd::Bind(HWND hWnd) {
    m_hWnd = hWnd;
    m_bound = true;
    ::SetPropW(hWnd, kBindingProperty, this);
    m_superProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::BoundWindowProc)));
}

void CWnd::Unbind() {
    if (m_hWnd != nullptr) {
        // Put the window's own procedure back unless someone subclassed it after us.
        if (::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC) ==
            reinterpret_cast<LONG_PTR>(&CWnd::BoundWindowProc)) {
            ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
        }
        ::RemovePropW(m_hWnd, kBindingProperty);
    }
    // All three fields are reset in every case, so the object can be bound again later through
    // SubclassWindow.
    m_hWnd = nullptr;
    m_bound = false;
    m_superProc = nullptr;
}

LRESULT CALLBACK CWnd::BoundWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* self = FromBoundHandle(hWnd);
    // No object is found when the property is gone but this procedure still runs, as when Unbind
    // could not restore the procedure because another subclass sits above it.
    if (self == nullptr) {
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
    const CurrentMessage outer = self->m_current; // messages nest (SendMessage from a handler)
    self->m_current = {message, wParam, lParam};
    const LRESULT result = self->WindowProc(message, wParam, lParam);
    // After WM_NCDESTROY the handle is dead, so the binding is removed and the outer message is
    // not restored.
    if (message == WM_NCDESTROY) {
        self->Unbind();
    } else {
        self->m_current = outer;
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The result is the map handler's result, or the default procedure's when no entry takes the
    // message.
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    *pResult = 0;
    // WM_COMMAND never uses the lookup below, because command entries carry a code and an id that
    // only OnCommand supplies.
    if (message == WM_COMMAND) {
        return OnCommand(wParam, lParam);
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Menu items have no window in hwndItem, so only control items are offered to their bound
        // control. If the control declines, the parent's map gets the message.
        if (item->CtlType != ODT_MENU) {
            CWnd* child = FromBoundHandle(item->hwndItem);
            if (child != nullptr && child->OnChildNotify(message, wParam, lParam, pResult)) {
                return TRUE;
            }
        }
    }
    UINT key = message;
    // The seven messages from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC share one key, so a single
    // ON_WM_CTLCOLOR entry serves them all; the thunk still receives the real message.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        key = platform::kCtlColorKey;
    }
    // Window-message entries are stored with code and id 0, so only the message key decides the
    // match.
    const platform::MessageMapEntry* entry = platform::FindMessageEntry(GetMessageMap(), key, 0, 0);
    if (entry == nullptr) {
        return FALSE;
    }
    entry->thunk(this, message, wParam, lParam, *pResult);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A click on button 1001 packs id 1001 in the low word and BN_CLICKED, which is 0, in the high
    // word. It therefore matches an ON_BN_CLICKED(1001) or an ON_COMMAND(1001) entry.
    const UINT id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (OnCmdMsg(id, code, wParam, lParam)) {
        return TRUE;
    }
    // Commands that the window's maps leave unhandled go to the application object. Without one,
    // the message falls back to the default procedure.
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code, wParam, lParam);
}

// The base class declines every message offered by its parent.
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

// Calls the procedure that Bind replaced, or DefWindowProcW for an object that was never bound.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_superProc != nullptr) {
        return ::CallWindowProcW(m_superProc, m_hWnd, message, wParam, lParam);
    }
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Lets a handler get the default result for its own message without rebuilding wParam and lParam.
LRESULT CWnd::Default() {
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    // Refuses a null or dead handle, a second binding of this object, and a window already bound
    // to any object.
    if (m_bound || hWnd == nullptr || !::IsWindow(hWnd) || FromBoundHandle(hWnd) != nullptr) {
        return FALSE;
    }
    Bind(hWnd);
    // The hook runs after Bind, so it sees m_hWnd set and the new procedure in place.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (pParent == nullptr) {
        return FALSE;
    }
    // A missing child makes GetDlgItem return null, which SubclassWindow refuses.
    return SubclassWindow(::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID)));
}

CWndRef CWnd::GetDlgItem(int nID) const {
    return CWndRef(::GetDlgItem(m_hWnd, nID));
}

void CWnd::GetWindowText(std::wstring& text) const {
    // One extra element holds the terminator. Copied can be shorter than length if the text
    // changed between the two calls, and a failure counts as empty text.
    const int length = ::GetWindowTextLengthW(m_hWnd);
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    text.assign(buffer.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

BOOL CWnd::SetWindowText(const wchar_t* text) {
    return ::SetWindowTextW(m_hWnd, text);
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}

void CWnd::GetClientRect(LPRECT rect) const {
    // On failure the rectangle is emptied rather than left as it was.
    if (!::GetClientRect(m_hWnd, rect)) {
        ::SetRectEmpty(rect);
    }
}

CMenu CWnd::GetSystemMenu(BOOL bRevert) const {
    return CMenu(::GetSystemMenu(m_hWnd, bRevert));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

// Returns the icon previously set for that size, as WM_SETICON answers.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}

void CWnd::ScreenToClient(LPPOINT point) const {
    ::ScreenToClient(m_hWnd, point);
}

void CWnd::Invalidate(BOOL bErase) {
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

// The default handlers rebuild their message's wParam and lParam and pass the message to
// DefWindowProc, so a derived handler that calls the base one gets the window's normal behaviour.
void CWnd::OnSysCommand(UINT nID, LPARAM lParam) {
    DefWindowProc(WM_SYSCOMMAND, nID, lParam);
}

void CWnd::OnPaint() {
    DefWindowProc(WM_PAINT, 0, 0);
}

HCURSOR CWnd::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(DefWindowProc(WM_QUERYDRAGICON, 0, 0));
}

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // The message is recovered as WM_CTLCOLORMSGBOX plus nCtlColor, which runs from 0 for the
    // message box to 6 for static controls.
    return reinterpret_cast<HBRUSH>(DefWindowProc(WM_CTLCOLORMSGBOX + nCtlColor,
                                                  reinterpret_cast<WPARAM>(pDC->GetSafeHdc()),
                                                  reinterpret_cast<LPARAM>(pWnd->GetSafeHwnd())));
}

void CWnd::OnMouseMove(UINT nFlags, CPoint point) {
    // MAKELPARAM keeps the low 16 bits of each coordinate, the same packing the message itself
    // uses.
    DefWindowProc(WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
}

BOOL CWnd::OnEraseBkgnd(CDC* pDC) {
    return static_cast<BOOL>(
        DefWindowProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()), 0));
}

BOOL CWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    return static_cast<BOOL>(DefWindowProc(WM_SETCURSOR,
                                           reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()),
                                           MAKELPARAM(nHitTest, message)));
}

void CWnd::OnTimer(UINT_PTR nIDEvent) {
    DefWindowProc(WM_TIMER, nIDEvent, 0);
}
