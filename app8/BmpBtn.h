#pragma once

#include "platform/Button.h"
#include "platform/Gdi.h"

#include <string>

// A push button that draws itself, for a control that already has BS_OWNERDRAW. Every face is
// composed off-screen over a snapshot of what lay beneath the button (taken at the first erase and
// never again) and reaches the screen in one block transfer. While the pointer is over the button
// a 10 ms timer keeps the hover face up and notices when the pointer has left.
//
// Faces: a face bitmap per state (opaque, or with one transparent colour), else an icon beside the
// caption, else the caption alone. A disabled button shows its caption in the system's grey text
// colour over the snapshot.
class CBmpBtn : public CButton {
public:
    // Face states, kept in m_nState.
    static constexpr int kStateNormal = 16;
    static constexpr int kStateHover = 32;
    static constexpr int kStatePressed = 48;
    static constexpr int kStateDisabled = 64;

    CBmpBtn();
    ~CBmpBtn() override;

    // Takes the three face bitmaps; an empty one leaves that state to the icon or caption face.
    void SetBitmaps(CBitmap normal, CBitmap hover, CBitmap pressed);
    // 0 draws the face bitmaps opaque (so black cannot be the transparent colour).
    void SetTransparentColor(COLORREF color) { m_crTransparent = color; }
    // The icon stays the caller's; it is drawn size x size pixels. Null removes it.
    void SetButtonIcon(HICON icon, int size) {
        m_hIcon = icon;
        m_nIconSize = size;
    }
    void SetFrameColor(COLORREF color) { m_crFrame = color; }
    // 0 keeps the drawing context's default caption colour (black).
    void SetCaptionColor(COLORREF color) { m_crText = color; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // Draws pBitmap at pRect, letting pDC's pixels show where the bitmap has crTransparent. pDC
    // must have a black text and a white background colour. The bitmap itself is left unchanged.
    static void DrawMaskedBitmap(CDC* pDC, CBitmap* pBitmap, const RECT* pRect,
                                 COLORREF crTransparent);

protected:
    void PreSubclassWindow() override;

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    DECLARE_MESSAGE_MAP()

private:
    static constexpr UINT_PTR kHoverTimerId = 1;
    static constexpr UINT kHoverTimerMs = 10;

    void PaintButton();
    // The content of the current face, drawn into the off-screen DC (which holds the snapshot).
    void DrawFace(CDC& dc, const CRect& rect, const std::wstring& caption);
    void DrawIconFace(CDC& dc, const CRect& rect, const std::wstring& caption);
    void DrawCaptionFace(CDC& dc, const CRect& rect, const std::wstring& caption);
    CBitmap* FaceBitmap();

    CBitmap m_bmpBack; // the snapshot; declared first so it outlives m_dcBack, which holds it
    CDC m_dcBack;
    BOOL m_bSnapPending = TRUE;
    int m_nState = kStateNormal;
    CBitmap m_bmpNormal;
    CBitmap m_bmpHover;
    CBitmap m_bmpPressed;
    BOOL m_bHover = FALSE;
    COLORREF m_crTransparent = 0;
    HICON m_hIcon = nullptr;
    int m_nIconSize = 16; // the small-icon size until SetButtonIcon says otherwise
    COLORREF m_crFrame = RGB(15, 107, 148);
    COLORREF m_crText = 0;
};
