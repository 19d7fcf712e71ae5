// A push button control bound to an object; an owner-drawn button draws itself in DrawItem.
#pragma once

#include "platform/Window.h"

class CButton : public CWnd {
public:
    CButton() = default;

    // Reached through the parent's reflected WM_DRAWITEM when the control has BS_OWNERDRAW.
    // The base draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
