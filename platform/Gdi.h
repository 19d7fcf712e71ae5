// Device contexts and bitmaps. Owning types release their handle when destroyed; scoped DCs
// (CPaintDC, CClientDC) and owned DCs also put back the objects they replaced before releasing.
#pragma once

#include "platform/Win32.h"

#include <string>

class CWnd;
class CBitmap;

// A device context. It owns the DC it created (CreateCompatibleDC) or was given (Attach) and
// deletes it when destroyed; Detach hands the DC back without deleting it. Every SelectObject
// remembers the object first replaced for each kind (bitmap, font, brush, pen); those are selected
// back before the DC is released, so no object is left selected in a DC that goes away.
// Not copyable or movable: derived scoped DCs release differently and must not be sliced.
// A bitmap selected into a CDC must outlive the CDC, or be selected out first.
class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    ~CDC();

    HDC GetSafeHdc() const { return m_hDC; }

    BOOL Attach(HDC hDC); // takes ownership; fails if the object already holds a DC
    HDC Detach();         // gives up ownership; selections are left as they are
    // A memory DC compatible with pDC (the screen when pDC is null).
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();

    // Return the object that was selected before (null on failure).
    HGDIOBJ SelectObject(HGDIOBJ object);
    HGDIOBJ SelectObject(CBitmap* pBitmap);
    HGDIOBJ SelectStockObject(int index);

    BOOL BitBlt(int x, int y, int width, int height, CDC* pSrcDC, int xSrc, int ySrc, DWORD rop);
    // Fills with a solid colour; the DC's background colour is left unchanged.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    // One-pixel lines along the rectangle's edges: top and left in topLeft, right and bottom in
    // bottomRight.
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    int SetBkMode(int mode);
    COLORREF SetBkColor(COLORREF color);
    COLORREF SetTextColor(COLORREF color);
    int DrawText(const wchar_t* text, int count, LPRECT rect, UINT format);
    int DrawText(const std::wstring& text, LPRECT rect, UINT format);
    BOOL DrawIcon(int x, int y, HICON icon); // DrawIconEx: call it on GetSafeHdc()

protected:
    void RestoreSelections();
    void ForgetSelections();

private:
    static constexpr int kKinds = 4; // bitmap, font, brush, pen
    HDC m_hDC = nullptr;
    HGDIOBJ m_replaced[kKinds] = {};
};

// BeginPaint/EndPaint for one WM_PAINT of the window.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
    const PAINTSTRUCT& PaintStruct() const { return m_ps; }

private:
    HWND m_hWnd;
    PAINTSTRUCT m_ps{};
};

// GetDC/ReleaseDC of the window's client area. If no DC can be had, GetSafeHdc() is null and
// every drawing call fails harmlessly.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC();

private:
    HWND m_hWnd;
};

// A GDI bitmap, owned: deleted when the object is destroyed. Move-only.
class CBitmap {
public:
    CBitmap() = default;
    CBitmap(CBitmap&& other) noexcept : m_hBitmap(other.Detach()) {}
    CBitmap& operator=(CBitmap&& other) noexcept;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap() { DeleteObject(); }

    HBITMAP GetSafeHandle() const { return m_hBitmap; }

    // Each creator first releases a bitmap already held.
    BOOL CreateCompatibleBitmap(CDC* pDC, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL LoadBitmap(UINT nIDResource); // from the program's own module
    BOOL Attach(HBITMAP hBitmap);      // takes ownership, releasing a bitmap already held
    HBITMAP Detach();
    int GetBitmap(BITMAP* info) const; // bytes written, 0 on failure
    BOOL DeleteObject();

private:
    HBITMAP m_hBitmap = nullptr;
};

namespace platform {

// A DC borrowed from a message (WM_ERASEBKGND, WM_CTLCOLOR*) for one handler call: neither deleted
// nor restored, because the sender owns it and may rely on what the handler selected.
class BorrowedDC : public CDC {
public:
    explicit BorrowedDC(HDC hDC) { Attach(hDC); }
    ~BorrowedDC() { Detach(); }
};

} // namespace platform
