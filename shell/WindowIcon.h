// The window-icon hooks both main dialogs share. In the dialog:
//     OnInitDialog:    InstallWindowIcon(*this, m_hIcon);
//     OnPaint:         if (!PaintMinimisedIcon(*this, m_hIcon)) { ...normal painting... }
//     OnQueryDragIcon: return m_hIcon;   (an icon handle is a cursor handle)
#pragma once

#include "platform/Window.h"

namespace shell {

// Sets the icon as the window's large icon, then as its small icon (WM_SETICON).
void InstallWindowIcon(CWnd& wnd, HICON icon);

// When the window is minimised: paints it (icon background erased with WM_ICONERASEBKGND, the icon
// centred in the client area) and returns true. Otherwise paints nothing and returns false.
bool PaintMinimisedIcon(CWnd& wnd, HICON icon);

// Offset that centres an icon of iconExtent in extent: (extent - iconExtent + 1) / 2, truncated
// toward zero (extent 0, icon 32 gives -15).
int CentredIconOffset(int extent, int iconExtent);

} // namespace shell
