/*
 * Small helpers that set a window's icons and paint its icon centred in the client area while the
 * window is minimised.
 */
#include "shell/WindowIcon.h"

namespace shell {

void InstallWindowIcon(CWnd& wnd, HICON icon) {
    wnd.SetIcon(icon, TRUE);
    wnd.SetIcon(icon, FALSE);
}

int CentredIconOffset(int extent, int iconExtent) {
    // Extent 40 and icon 32 give (40 - 32 + 1) / 2 = 4.
    return (extent - iconExtent + 1) / 2; // C++ division truncates toward zero
}

bool PaintMinimisedIcon(CWnd& wnd, HICON icon) {
    if (!wnd.IsIconic()) {
        return false;
    }
    CPaintDC dc(&wnd);
    wnd.SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    CRect rect;
    wnd.GetClientRect(&rect);
    dc.DrawIcon(CentredIconOffset(rect.Width(), cxIcon), CentredIconOffset(rect.Height(), cyIcon),
                icon);
    return true;
}

} // namespace shell
