/*
 * Wraps device contexts and bitmaps, which own their handles. For each kind of GDI object, CDC
 * records the first object that SelectObject displaced, and RestoreSelections puts those back
 * before a DC is deleted or released. Attach, Detach and DeleteDC clear that record so it never
 * refers to an earlier DC. CPaintDC and CClientDC restore and then detach, so the base destructor
 * finds no DC, and they release it through EndPaint or ReleaseDC. CBitmap deletes its bitmap when
 * destroyed and whenever it is replaced.
 */
#include "platform/Gdi.h"

#include "platform/Window.h"

#include <utility>

namespace {

// Slot in CDC::m_replaced for a selectable object, or -1 (regions and the like are not tracked).
int SelectionSlot(HGDIOBJ object) {
    switch (::GetObjectType(object)) {
    case OBJ_BITMAP:
        return 0;
    case OBJ_FONT:
        return 1;
    case OBJ_BRUSH:
        return 2;
    case OBJ_PEN:
    // Extended pens share the pen slot because both replace the DC's current pen.
    case OBJ_EXTPEN:
        return 3;
    default:
        return -1;
    }
}

} // namespace

CDC::~CDC() {
    DeleteDC();
}

BOOL CDC::Attach(HDC hDC) {
    if (m_hDC != nullptr || hDC == nullptr) {
        return FALSE;
    }
    m_hDC = hDC;
    // A fresh DC has nothing recorded. Clearing the record stops RestoreSelections from selecting
    // objects taken from an earlier DC.
    ForgetSelections();
    return TRUE;
}

HDC CDC::Detach() {
    ForgetSelections();
    // Selections are forgotten, not restored, so the caller gets the DC back with whatever is
    // selected in it.
    return std::exchange(m_hDC, nullptr);
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    if (m_hDC != nullptr) {
        return FALSE;
    }
    // Attach rejects a null handle, so a failed CreateCompatibleDC returns FALSE and leaves the
    // object empty.
    return Attach(::CreateCompatibleDC(pDC != nullptr ? pDC->GetSafeHdc() : nullptr));
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    RestoreSelections();
    return ::DeleteDC(std::exchange(m_hDC, nullptr));
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    if (m_hDC == nullptr || object == nullptr) {
        return nullptr;
    }
    HGDIOBJ previous = ::SelectObject(m_hDC, object);
    const int slot = SelectionSlot(object);
    // Only the first displaced object per slot is kept. After selecting A and then B, the record
    // holds the DC's original, not A, so restoring returns the DC to its state before this object
    // changed it.
    if (previous != nullptr && previous != HGDI_ERROR && slot >= 0 && m_replaced[slot] == nullptr) {
        m_replaced[slot] = previous;
    }
    // HGDI_ERROR is mapped to null, so callers test a single failure value.
    return previous == HGDI_ERROR ? nullptr : previous;
}

HGDIOBJ CDC::SelectObject(CBitmap* pBitmap) {
    // A null CBitmap, or one holding no bitmap, selects nothing and returns null.
    return pBitmap != nullptr ? SelectObject(pBitmap->GetSafeHandle()) : nullptr;
}

HGDIOBJ CDC::SelectStockObject(int index) {
    return SelectObject(::GetStockObject(index));
}

void CDC::RestoreSelections() {
    if (m_hDC != nullptr) {
        for (HGDIOBJ original : m_replaced) {
            if (original != nullptr) {
                ::SelectObject(m_hDC, original);
            }
        }
    }
    // The record is cleared even when there is no DC.
    ForgetSelections();
}

void CDC::ForgetSelections() {
    for (HGDIOBJ& original : m_replaced) {
        original = nullptr;
    }
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* pSrcDC, int xSrc, int ySrc, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, pSrcDC != nullptr ? pSrcDC->GetSafeHdc() : nullptr,
                    xSrc, ySrc, rop);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    // ExtTextOutW with ETO_OPAQUE and no text paints only the rectangle, in the background colour
    // set for this call and put back afterwards.
    const COLORREF previous = ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, previous);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    // Rectangles exclude their right and bottom ends. Top stops at r - 1 and left at b - 1, so the
    // right and bottom lines own the corners. For (0,0,10,5), top covers x 0..8 and right covers x
    // 9 for y 0..4.
    const RECT top{l, t, r - 1, t + 1};
    const RECT left{l, t, l + 1, b - 1};
    const RECT right{r - 1, t, r, b};
    const RECT bottom{l, b - 1, r, b};
    FillSolidRect(&top, topLeft);
    FillSolidRect(&left, topLeft);
    FillSolidRect(&right, bottomRight);
    FillSolidRect(&bottom, bottomRight);
}

int CDC::SetBkMode(int mode) {
    return ::SetBkMode(m_hDC, mode);
}

COLORREF CDC::SetBkColor(COLORREF color) {
    return ::SetBkColor(m_hDC, color);
}

COLORREF CDC::SetTextColor(COLORREF color) {
    return ::SetTextColor(m_hDC, color);
}

int CDC::DrawText(const wchar_t* text, int count, LPRECT rect, UINT format) {
    return ::DrawTextW(m_hDC, text, count, rect, format);
}

int CDC::DrawText(const std::wstring& text, LPRECT rect, UINT format) {
    return DrawText(text.c_str(), static_cast<int>(text.size()), rect, format);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    return ::DrawIcon(m_hDC, x, y, icon);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
    // If BeginPaint returns null, Attach refuses it and GetSafeHdc() stays null.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    // Restore comes before Detach, since Detach forgets the record. EndPaint then releases the DC
    // in place of DeleteDC.
    RestoreSelections();
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) {
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
    RestoreSelections();
    // Detach empties the object, so ~CDC's DeleteDC finds nothing and never deletes a DC obtained
    // from GetDC.
    if (HDC hDC = Detach()) {
        ::ReleaseDC(m_hWnd, hDC);
    }
}

CBitmap& CBitmap::operator=(CBitmap&& other) noexcept {
    if (this != &other) {
        // The held bitmap is deleted before the other's is taken. Self-assignment is skipped
        // because it would delete the bitmap about to be kept.
        DeleteObject();
        m_hBitmap = other.Detach();
    }
    return *this;
}

BOOL CBitmap::Attach(HBITMAP hBitmap) {
    DeleteObject();
    m_hBitmap = hBitmap;
    // Given null, this returns FALSE after releasing the old bitmap, leaving the object empty.
    return m_hBitmap != nullptr;
}

HBITMAP CBitmap::Detach() {
    return std::exchange(m_hBitmap, nullptr);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int width, int height) {
    return Attach(
        ::CreateCompatibleBitmap(pDC != nullptr ? pDC->GetSafeHdc() : nullptr, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                           const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    return Attach(::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nIDResource)));
}

int CBitmap::GetBitmap(BITMAP* info) const {
    // With no bitmap, nothing is written to info.
    return m_hBitmap != nullptr ? ::GetObjectW(m_hBitmap, sizeof(BITMAP), info) : 0;
}

BOOL CBitmap::DeleteObject() {
    if (m_hBitmap == nullptr) {
        return FALSE;
    }
    return ::DeleteObject(std::exchange(m_hBitmap, nullptr));
}
