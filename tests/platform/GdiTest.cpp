// Drawing objects: what scoped DCs put back, what owners free, and the two drawing helpers the
// bitmap button relies on.
#include "platform/Gdi.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace {

// A window whose DC keeps its state between GetDC calls, so a test can see what a released
// CClientDC left selected.
HWND CreateOwnDCWindow() {
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PlatformTestOwnDC";
        return ::RegisterClassW(&wc);
    }();
    return ::CreateWindowW(MAKEINTATOM(atom), L"", WS_POPUP, 0, 0, 64, 32, nullptr, nullptr,
                           ::GetModuleHandleW(nullptr), nullptr);
}

TEST(Gdi, ClientDCPutsBackWhatItReplaced) {
    const HWND hWnd = CreateOwnDCWindow();
    ASSERT_NE(hWnd, nullptr);
    CWnd view(hWnd);
    HDC own = ::GetDC(hWnd);
    const HGDIOBJ font = ::GetCurrentObject(own, OBJ_FONT);
    const HGDIOBJ brush = ::GetCurrentObject(own, OBJ_BRUSH);
    ::ReleaseDC(hWnd, own);

    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    {
        CClientDC dc(&view);
        ASSERT_NE(dc.GetSafeHdc(), nullptr);
        EXPECT_EQ(dc.SelectStockObject(DEFAULT_GUI_FONT), font);
        EXPECT_EQ(dc.SelectObject(::GetStockObject(SYSTEM_FIXED_FONT)),
                  ::GetStockObject(DEFAULT_GUI_FONT)); // returns the previous one each time
        EXPECT_EQ(dc.SelectObject(red), brush);
    }
    own = ::GetDC(hWnd);
    EXPECT_EQ(::GetCurrentObject(own, OBJ_FONT), font); // the first replaced, not an in-between
    EXPECT_EQ(::GetCurrentObject(own, OBJ_BRUSH), brush);
    ::ReleaseDC(hWnd, own);
    EXPECT_TRUE(::DeleteObject(red)); // deselected, so it can go
    ::DestroyWindow(hWnd);
}

TEST(Gdi, OwnersFreeTheirHandlesAndMovesTransferOwnership) {
    HDC dcHandle = nullptr;
    HBITMAP bitmapHandle = nullptr;
    {
        CBitmap bitmap; // declared first: it outlives the DC it is selected into
        CDC memory;
        ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&memory, 8, 8));
        dcHandle = memory.GetSafeHdc();
        bitmapHandle = bitmap.GetSafeHandle();
        const HGDIOBJ stock = memory.SelectObject(&bitmap);
        EXPECT_NE(stock, nullptr);
        EXPECT_EQ(::GetCurrentObject(dcHandle, OBJ_BITMAP), bitmapHandle);

        CBitmap moved(std::move(bitmap));
        EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
        EXPECT_EQ(moved.GetSafeHandle(), bitmapHandle);
        BITMAP info{};
        EXPECT_EQ(moved.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(info.bmWidth, 8);
        bitmap = std::move(moved);
        EXPECT_EQ(bitmap.GetSafeHandle(), bitmapHandle);
    }
    EXPECT_EQ(::GetObjectType(dcHandle), 0u);
    EXPECT_EQ(::GetObjectType(bitmapHandle), 0u);

    // Detach hands the handle back alive.
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    const HDC detached = memory.Detach();
    EXPECT_EQ(memory.GetSafeHdc(), nullptr);
    EXPECT_EQ(::GetObjectType(detached), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_TRUE(::DeleteDC(detached));
}

TEST(Gdi, ManyPaintCyclesLeakNothing) {
    // Each cycle makes what the bitmap button's masked paint makes: three DCs and two bitmaps.
    // Were any of them leaked, the process's GDI handles (10000 on Windows, 65536 under Wine)
    // would run out long before the last cycle, so every creation must still succeed.
    const DWORD gdiBefore = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    for (int cycle = 0; cycle < 34000; ++cycle) {
        CBitmap offscreen, mask;
        CDC target, memory, maskDC;
        ASSERT_TRUE(target.CreateCompatibleDC(nullptr) && memory.CreateCompatibleDC(&target) &&
                    maskDC.CreateCompatibleDC(&target))
            << "cycle " << cycle;
        ASSERT_TRUE(offscreen.CreateCompatibleBitmap(&target, 32, 16) &&
                    mask.CreateBitmap(32, 16, 1, 1, nullptr))
            << "cycle " << cycle;
        memory.SelectObject(&offscreen);
        memory.SelectStockObject(DEFAULT_GUI_FONT);
        maskDC.SelectObject(&mask);
        const RECT rect{0, 0, 32, 16};
        memory.FillSolidRect(&rect, RGB(255, 255, 255));
        maskDC.BitBlt(0, 0, 32, 16, &memory, 0, 0, SRCCOPY);
        target.BitBlt(0, 0, 32, 16, &memory, 0, 0, SRCCOPY);
    }
    const DWORD gdiAfter = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    if (gdiBefore != 0) { // Windows counts GDI objects; Wine always says 0
        EXPECT_LE(gdiAfter, gdiBefore + 2);
    }
}

TEST(Gdi, ClientDCIsReleased) {
    // A released window DC goes back to the system's cache and is handed out again; one that
    // was not released stays taken, and the next GetDC must make another.
    const HWND hWnd = ::CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 32, 16, nullptr, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hWnd, nullptr);
    CWnd view(hWnd);
    HDC first = nullptr;
    {
        CClientDC dc(&view);
        first = dc.GetSafeHdc();
        ASSERT_NE(first, nullptr);
    }
    for (int i = 0; i < 3; ++i) {
        CClientDC dc(&view);
        EXPECT_EQ(dc.GetSafeHdc(), first);
    }
    ::DestroyWindow(hWnd);
}

TEST(Gdi, FillSolidRectAndDraw3dRectPaintTheRightPixels) {
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    HDC screen = ::GetDC(nullptr);
    ASSERT_TRUE(bitmap.Attach(::CreateCompatibleBitmap(screen, 6, 5)));
    ::ReleaseDC(nullptr, screen);
    memory.SelectObject(&bitmap);
    const HDC dc = memory.GetSafeHdc();

    const COLORREF background = memory.SetBkColor(RGB(9, 9, 9));
    const RECT all{0, 0, 6, 5};
    memory.FillSolidRect(&all, RGB(255, 255, 255));
    EXPECT_EQ(::GetBkColor(dc), RGB(9, 9, 9)); // left as it was
    memory.SetBkColor(background);

    const COLORREF tl = RGB(255, 0, 0), br = RGB(0, 0, 255), white = RGB(255, 255, 255);
    memory.Draw3dRect(&all, tl, br);
    struct Pixel {
        int x, y;
        COLORREF color;
    } const pixels[] = {
        {0, 0, tl},    {4, 0, tl},    {0, 3, tl}, // top and left edges
        {5, 0, br},    {5, 4, br},    {0, 4, br}, // right and bottom edges, and their corners
        {1, 1, white}, {4, 3, white},             // the inside is untouched
    };
    for (const Pixel& p : pixels) {
        EXPECT_EQ(::GetPixel(dc, p.x, p.y), p.color) << p.x << "," << p.y;
    }
    memory.DeleteDC(); // before the bitmap, which is selected into it
}

} // namespace
