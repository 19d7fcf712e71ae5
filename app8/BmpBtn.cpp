#include "app8/BmpBtn.h"

#include <utility>

BEGIN_MESSAGE_MAP(CBmpBtn, CButton)
ON_WM_MOUSEMOVE()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_TIMER()
END_MESSAGE_MAP()

CBmpBtn::CBmpBtn() = default;

// The members release the face bitmaps, then the snapshot DC, then the snapshot bitmap.
CBmpBtn::~CBmpBtn() = default;

void CBmpBtn::SetBitmaps(CBitmap normal, CBitmap hover, CBitmap pressed) {
    m_bmpNormal = std::move(normal);
    m_bmpHover = std::move(hover);
    m_bmpPressed = std::move(pressed);
}

void CBmpBtn::PreSubclassWindow() {
    CButton::PreSubclassWindow();
}

void CBmpBtn::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    const UINT itemState = lpDrawItemStruct->itemState;
    if (!(itemState & ODS_FOCUS)) {
        m_nState = kStateNormal;
    } else if (itemState & ODS_SELECTED) {
        m_nState = kStatePressed;
    } else if (m_bHover) {
        m_nState = kStateHover;
    } // focused, not pressed, pointer not over it: the face stays as it was
    if (itemState & ODS_DISABLED) {
        m_nState = kStateDisabled;
    }
    PaintButton();
}

void CBmpBtn::OnMouseMove(UINT nFlags, CPoint point) {
    m_bHover = TRUE;
    m_nState = kStateHover;
    PaintButton();
    SetTimer(kHoverTimerId, kHoverTimerMs);
    CButton::OnMouseMove(nFlags, point);
}

void CBmpBtn::OnTimer(UINT_PTR nIDEvent) {
    // Where the pointer was when this tick was queued; leaving is noticed here, not by a message.
    const DWORD position = ::GetMessagePos();
    CPoint point(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
    ScreenToClient(&point);
    CRect rect;
    GetClientRect(&rect);
    if (!::PtInRect(&rect, point)) {
        m_nState = kStateNormal;
        m_bHover = FALSE;
        KillTimer(kHoverTimerId);
    }
    PaintButton();
    CButton::OnTimer(nIDEvent);
}

BOOL CBmpBtn::OnSetCursor(CWnd*, UINT, UINT) {
    return TRUE; // the pointer keeps the shape it had when it reached the button
}

BOOL CBmpBtn::OnEraseBkgnd(CDC* pDC) {
    if (m_bSnapPending) {
        CRect rect;
        GetClientRect(&rect);
        m_dcBack.CreateCompatibleDC(pDC);
        m_bmpBack.CreateCompatibleBitmap(pDC, rect.Width(), rect.Height());
        m_dcBack.SelectObject(&m_bmpBack);
        m_dcBack.BitBlt(0, 0, rect.Width(), rect.Height(), pDC, 0, 0, SRCCOPY);
        m_bSnapPending = FALSE;
    }
    return TRUE; // never erased: every face starts from the snapshot
}

void CBmpBtn::PaintButton() {
    CClientDC dc(this);
    CRect rect;
    GetClientRect(&rect);

    CBitmap offscreen; // declared before the memory DC, which holds it until the DC goes
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    offscreen.CreateCompatibleBitmap(&dc, rect.Width(), rect.Height());
    const HGDIOBJ kept = memory.SelectObject(&offscreen);

    memory.BitBlt(0, 0, rect.Width(), rect.Height(), &m_dcBack, 0, 0, SRCCOPY);
    memory.SetBkMode(TRANSPARENT);
    memory.SelectStockObject(DEFAULT_GUI_FONT);
    std::wstring caption;
    GetWindowText(caption);

    DrawFace(memory, rect, caption);

    dc.BitBlt(0, 0, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(kept); // before the face bitmap or the off-screen bitmap can go
}

CBitmap* CBmpBtn::FaceBitmap() {
    CBitmap* face = nullptr;
    switch (m_nState) {
    case kStateNormal:
        face = &m_bmpNormal;
        break;
    case kStateHover:
        face = &m_bmpHover;
        break;
    case kStatePressed:
        face = &m_bmpPressed;
        break;
    default:
        break;
    }
    return face != nullptr && face->GetSafeHandle() != nullptr ? face : nullptr;
}

void CBmpBtn::DrawFace(CDC& dc, const CRect& rect, const std::wstring& caption) {
    if (m_nState == kStateDisabled) {
        CRect textRect = rect;
        dc.SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
        dc.DrawText(caption, &textRect, DT_SINGLELINE | DT_VCENTER);
        return;
    }
    if (CBitmap* face = FaceBitmap()) {
        if (m_crTransparent != 0) {
            DrawMaskedBitmap(&dc, face, &rect, m_crTransparent);
        } else {
            // Opaque: the final copy takes the face bitmap itself, from its top-left corner.
            dc.SelectObject(face);
        }
        return;
    }
    if (m_hIcon != nullptr) {
        DrawIconFace(dc, rect, caption);
    } else {
        DrawCaptionFace(dc, rect, caption);
    }
}

void CBmpBtn::DrawIconFace(CDC& dc, const CRect& rect, const std::wstring& caption) {
    const bool pressed = m_nState == kStatePressed;
    if (m_nState != kStateNormal && !caption.empty()) {
        dc.Draw3dRect(&rect, m_crFrame, m_crFrame);
    }
    const int iconOffset = pressed ? 3 : 2;
    ::DrawIconEx(dc.GetSafeHdc(), iconOffset, iconOffset, m_hIcon, m_nIconSize, m_nIconSize, 0,
                 nullptr, DI_NORMAL);
    CRect textRect = rect;
    textRect.left = m_nIconSize + (pressed ? 5 : 4);
    textRect.top = pressed ? 4 : 2;
    dc.DrawText(caption, &textRect, DT_SINGLELINE | DT_VCENTER);
}

void CBmpBtn::DrawCaptionFace(CDC& dc, const CRect& rect, const std::wstring& caption) {
    if (m_crText != 0) {
        dc.SetTextColor(m_crText);
    }
    CRect textRect = rect;
    if (m_nState != kStateNormal) {
        dc.Draw3dRect(&rect, m_crFrame, m_crFrame);
    }
    if (m_nState == kStatePressed) {
        textRect.left = 2;
        textRect.top = 2;
    }
    dc.DrawText(caption, &textRect, DT_SINGLELINE | DT_VCENTER);
}

void CBmpBtn::DrawMaskedBitmap(CDC* pDC, CBitmap* pBitmap, const RECT* pRect,
                               COLORREF crTransparent) {
    const int width = pRect->right - pRect->left;
    const int height = pRect->bottom - pRect->top;

    // The image DC works on a copy, so the face bitmap keeps its transparent pixels.
    CBitmap image;
    CBitmap mask;
    CDC imageDC;
    CDC maskDC;
    {
        CDC sourceDC;
        sourceDC.CreateCompatibleDC(pDC);
        sourceDC.SelectObject(pBitmap);
        imageDC.CreateCompatibleDC(pDC);
        image.CreateCompatibleBitmap(pDC, width, height);
        imageDC.SelectObject(&image);
        imageDC.BitBlt(0, 0, width, height, &sourceDC, 0, 0, SRCCOPY);
    } // the face bitmap is selected out of sourceDC here
    maskDC.CreateCompatibleDC(pDC);
    mask.CreateBitmap(width, height, 1, 1, nullptr);
    maskDC.SelectObject(&mask);

    // Mask: 1 where the image has the transparent colour, 0 elsewhere.
    imageDC.SetBkColor(crTransparent);
    maskDC.BitBlt(0, 0, width, height, &imageDC, 0, 0, SRCCOPY);

    // Transparent pixels of the image become black, so OR-ing it changes nothing there.
    imageDC.SetBkColor(RGB(0, 0, 0));
    imageDC.SetTextColor(RGB(255, 255, 255));
    imageDC.BitBlt(0, 0, width, height, &maskDC, 0, 0, SRCAND);

    // Destination: kept where the mask is 1, black holes where the face is opaque, then filled.
    pDC->BitBlt(pRect->left, pRect->top, width, height, &maskDC, 0, 0, SRCAND);
    pDC->BitBlt(pRect->left, pRect->top, width, height, &imageDC, 0, 0, SRCPAINT);
}
