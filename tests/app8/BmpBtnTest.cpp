// The bitmap button's faces, read back pixel by pixel from a real owner-draw button control.
#include "app8/BmpBtn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// Describes a top-down 32-bit DIB of the given size.
BITMAPINFO TopDown32BitInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down: row 0 is the top line, so a pixel's index is y *
    // width + x, as At and MakeBitmap assume.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits with BI_RGB, each pixel read as a DWORD is 0x00RRGGBB, the reverse of COLORREF's
    // 0x00BBGGRR, hence the shifts in Pixels and MakeBitmap.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Every caption face is expected to show this colour at its edges and wherever there is no ink,
// since the button paints its snapshot of the parent.
constexpr COLORREF kBackground = RGB(200, 220, 240); // the parent beneath the button
// Only the snapshot test uses this, to show that a later repaint of the parent does not reach the
// face.
constexpr COLORREF kChangedBackground = RGB(40, 160, 40);
// This is the frame colour the tests expect on hover and pressed faces when SetFrameColor has not
// been called.
constexpr COLORREF kFrame = RGB(15, 107, 148);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The button's rectangle in the parent's client coordinates; a Pixels of the button is therefore
// 120 by 30.
constexpr int kButtonX = 20, kButtonY = 20, kButtonW = 120, kButtonH = 30;
constexpr int kButtonId = 100;
constexpr wchar_t kCaption[] = L"Relay-1 Off";

// A parent that paints itself in one colour and reflects WM_DRAWITEM to the bound button.
class TestParent : public CWnd {
public:
    // The member is public so that a test can change it before forcing a redraw; SetUp resets it
    // because the parent is shared by the suite.
    COLORREF m_crBack = kBackground;

protected:
    // Filling the whole client rectangle and returning TRUE paints the background here, since the
    // window class registers no brush.
    afx_msg BOOL OnEraseBkgnd(CDC* pDC) {
        CRect rect;
        GetClientRect(&rect);
        pDC->FillSolidRect(&rect, m_crBack);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestParent, CWnd)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void Pump(std::chrono::milliseconds duration) {
    // The do-while drains the queue at least once even for a zero duration, and the 5 ms sleeps
    // let timer and paint messages arrive between passes.
    const auto end = std::chrono::steady_clock::now() + duration;
    do {
        MSG msg;
        // A null window handle dispatches messages for every window of this thread, the button's
        // WM_TIMER and WM_PAINT included.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(5);
    } while (std::chrono::steady_clock::now() < end);
}

// The button's client area as it is on the screen.
class Pixels {
public:
    // The pixels are read from the window's screen DC, so they are what was actually painted,
    // parent pixels included.
    explicit Pixels(HWND hWnd) {
        RECT rect;
        ::GetClientRect(hWnd, &rect);
        // Client rectangles start at (0,0), so right and bottom are the width and height.
        m_width = rect.right;
        m_height = rect.bottom;
        // One block copy into a 32-bit DIB: much faster under Wine than GetPixel per pixel.
        BITMAPINFO info = TopDown32BitInfo(m_width, m_height);
        void* bits = nullptr;
        HDC screen = ::GetDC(hWnd);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP copy = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = ::SelectObject(memory, copy);
        ::BitBlt(memory, 0, 0, m_width, m_height, screen, 0, 0, SRCCOPY);
        ::GdiFlush();
        const auto* pixel = static_cast<const DWORD*>(bits);
        for (int i = 0; i < m_width * m_height; ++i) {
            // This converts 0x00RRGGBB to a COLORREF: 0x00C8DCF0 becomes RGB(200, 220, 240), which
            // is kBackground.
            m_pixels.push_back(
                RGB((pixel[i] >> 16) & 0xFF, (pixel[i] >> 8) & 0xFF, pixel[i] & 0xFF));
        }
        ::SelectObject(memory, old);
        ::DeleteObject(copy);
        ::DeleteDC(memory);
        ::ReleaseDC(hWnd, screen);
    }

    // There is no bounds check, so callers keep x in [0, width) and y in [0, height).
    COLORREF At(int x, int y) const { return m_pixels[static_cast<size_t>(y * m_width + x)]; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // True when every pixel of all four edges has this colour.
    bool EdgesAre(COLORREF colour) const {
        for (int x = 0; x < m_width; ++x) {
            if (At(x, 0) != colour || At(x, m_height - 1) != colour) {
                return false;
            }
        }
        for (int y = 0; y < m_height; ++y) {
            if (At(0, y) != colour || At(m_width - 1, y) != colour) {
                return false;
            }
        }
        return true;
    }

    bool Contains(COLORREF colour) const {
        for (COLORREF c : m_pixels) {
            if (c == colour) {
                return true;
            }
        }
        return false;
    }

    // The bounding box of the pixels inside the edges that differ from the background.
    std::optional<RECT> Ink(COLORREF background) const {
        // The outer one-pixel ring is skipped so that a frame never counts as ink. Right and
        // bottom are exclusive: a single odd pixel at (5,7) gives {5, 7, 6, 8}. The result is
        // nullopt when the whole inside is background.
        std::optional<RECT> box;
        for (int y = 1; y < m_height - 1; ++y) {
            for (int x = 1; x < m_width - 1; ++x) {
                if (At(x, y) == background) {
                    continue;
                }
                if (!box) {
                    box = RECT{x, y, x + 1, y + 1};
                }
                box->left = std::min<LONG>(box->left, x);
                box->top = std::min<LONG>(box->top, y);
                box->right = std::max<LONG>(box->right, x + 1);
                box->bottom = std::max<LONG>(box->bottom, y + 1);
            }
        }
        return box;
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<COLORREF> m_pixels;
};

// A 32-bit bitmap whose pixels come from a function of (x, y).
template <class PixelOf> CBitmap MakeBitmap(int width, int height, PixelOf pixelOf) {
    BITMAPINFO info = TopDown32BitInfo(width, height);
    void* bits = nullptr;
    CBitmap bitmap;
    // Attach gives the CBitmap the DIB handle, which it deletes when it is destroyed.
    bitmap.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    auto* row = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixelOf(x, y);
            // This is the inverse of the Pixels conversion, turning COLORREF into 0x00RRGGBB.
            row[y * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    }
    ::GdiFlush();
    return bitmap;
}

CBitmap MakeSolidBitmap(COLORREF colour) {
    // The bitmap is sized to the button so that it fills the whole face.
    return MakeBitmap(kButtonW, kButtonH, [colour](int, int) { return colour; });
}

// The pixels of a bitmap, to see that drawing left it as it was.
std::vector<BYTE> BitmapBits(HBITMAP bitmap) {
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof(info), &info);
    // The buffer is bmWidthBytes per row times the rows, so row padding is included in the
    // byte-for-byte comparison.
    std::vector<BYTE> bits(static_cast<size_t>(info.bmWidthBytes * info.bmHeight));
    ::GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    return bits;
}

// A square icon of one colour.
HICON MakeSolidIcon(int size, COLORREF colour) {
    CBitmap colourBitmap = MakeBitmap(size, size, [colour](int, int) { return colour; });
    // Black bits in the AND mask mean every pixel shows the colour bitmap.
    CBitmap mask = MakeBitmap(size, size, [](int, int) { return kBlack; }); // all opaque
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colourBitmap.GetSafeHandle();
    info.hbmMask = mask.GetSafeHandle();
    // The caller owns the icon and destroys it with DestroyIcon, as IconFaces does.
    return ::CreateIconIndirect(&info);
}

class BmpBtnTest : public ::testing::Test {
protected:
    // One parent for the whole suite: destroying a top-level window costs Wine seconds here.
    static void SetUpTestSuite() {
        // The static local registers the class once per process. BmpBtnFaceTest is a separate
        // suite, so SetUpTestSuite runs again for it.
        static const ATOM parentClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ::DefWindowProcW;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
            wc.lpszClassName = L"BmpBtnTestParent";
            return ::RegisterClassW(&wc);
        }();
        s_parent = new TestParent;
        // A borderless popup has a client area covering the whole 240 by 120 window, which holds
        // the button at (20,20).
        const HWND parent = ::CreateWindowExW(0, MAKEINTATOM(parentClass), L"bmpbtn test",
                                              WS_POPUP | WS_VISIBLE, 200, 200, 240, 120, nullptr,
                                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // If creation fails, s_parent has no HWND, and every SetUp then fails its ASSERT_NE.
        if (parent != nullptr) {
            // Attaching the HWND to TestParent routes its erases to OnEraseBkgnd.
            s_parent->SubclassWindow(parent);
        }
    }

    static void TearDownTestSuite() {
        if (HWND parent = s_parent->GetSafeHwnd()) {
            ::DestroyWindow(parent);
        }
        delete s_parent;
        s_parent = nullptr;
    }

    void SetUp() override {
        const HWND parent = s_parent->GetSafeHwnd();
        ASSERT_NE(parent, nullptr);
        s_parent->m_crBack = kBackground;
        ::RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        Pump(std::chrono::milliseconds(20));

        // Shown once the parent has painted, so that the first erase finds the parent beneath.
        m_hButton = ::CreateWindowW(L"BUTTON", kCaption, WS_CHILD | BS_OWNERDRAW, kButtonX,
                                    kButtonY, kButtonW, kButtonH, parent,
                                    reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr);
        ASSERT_NE(m_hButton, nullptr);
        ASSERT_TRUE(m_button.SubclassWindow(m_hButton));
        ::ShowWindow(m_hButton, SW_SHOWNA);
        ::UpdateWindow(m_hButton);
        Pump(std::chrono::milliseconds(20));
    }

    void TearDown() override {
        // The handle is null when SetUp failed before the button existed.
        if (m_hButton != nullptr) {
            ::DestroyWindow(m_hButton);
        }
        // The pump lets the messages from destroying the button finish before the next test's
        // SetUp.
        Pump(std::chrono::milliseconds(10));
    }

    // DrawItem is called directly rather than through WM_DRAWITEM; only itemState varies, and hDC
    // and rcItem stay zero.
    void Draw(UINT itemState) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = kButtonId;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = itemState;
        item.hwndItem = m_hButton;
        m_button.DrawItem(&item);
    }

    // The pointer "moves" over the button: the hover face, and the hover timer starts.
    void MoveOver() {
        ::SendMessageW(m_hButton, WM_MOUSEMOVE, 0, MAKELPARAM(kButtonW / 2, kButtonH / 2));
    }

    Pixels Screen() const { return Pixels(m_hButton); }

    // PM_NOREMOVE peeks without taking the message, so this is true only once a tick is already
    // queued; callers therefore sleep after pumping.
    bool TimerPending() const {
        MSG msg;
        return ::PeekMessageW(&msg, m_hButton, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
    }

    static TestParent* s_parent;
    // Each test gets a fresh button, so the hover state and the snapshot never carry over.
    CBmpBtn m_button;
    HWND m_hButton = nullptr;
};

TEST_F(BmpBtnTest, CaptionFacesOverTheSnapshot) {
    Draw(0);
    const Pixels normal = Screen();
    EXPECT_TRUE(normal.EdgesAre(kBackground)) << "no frame: the snapshot shows at the edges";
    EXPECT_TRUE(normal.Contains(kBlack)) << "black caption";
    const std::optional<RECT> ink = normal.Ink(kBackground);
    ASSERT_TRUE(ink);
    // The limit of 2 allows for a small margin before the caption.
    EXPECT_LE(ink->left, 2) << "caption at the left edge";
    // An ink box from top 10 to bottom 21 gives a middle of 15, which is kButtonH / 2, within the
    // tolerance of 2.
    const int middle = (ink->top + ink->bottom) / 2;
    EXPECT_NEAR(middle, kButtonH / 2, 2) << "caption centred vertically";
    EXPECT_EQ(normal.At(kButtonW - 3, 3), kBackground);

    // The screen is read straight after the SendMessage, so the hover face must be painted while
    // the mouse move is handled.
    MoveOver();
    const Pixels hover = Screen();
    EXPECT_TRUE(hover.EdgesAre(kFrame)) << "one-pixel frame along all four edges";
    ASSERT_TRUE(hover.Ink(kBackground));
    // (1,1) and (118,28) lie just inside the one-pixel ring.
    EXPECT_EQ(hover.At(1, 1), kBackground) << "the frame is one pixel wide";
    EXPECT_EQ(hover.At(kButtonW - 2, kButtonH - 2), kBackground);

    Draw(ODS_FOCUS | ODS_SELECTED);
    const Pixels pressed = Screen();
    EXPECT_TRUE(pressed.EdgesAre(kFrame));
    const std::optional<RECT> pressedInk = pressed.Ink(kBackground);
    ASSERT_TRUE(pressedInk);
    EXPECT_EQ(pressedInk->left, ink->left + 2) << "caption 2 px further right";
    EXPECT_EQ(pressedInk->top, ink->top + 1) << "centred in the rectangle from top 2 down";
    // Every inside pixel whose shifted place (x+2, y+1) is also inside must match. This proves the
    // pressed face is the normal one moved right 2 and down 1, with x running up to 116.
    for (int y = 1; y < kButtonH - 1; ++y) { // the pressed caption is the normal one, moved
        for (int x = 1; x + 2 < kButtonW - 1; ++x) {
            if (y + 1 < kButtonH - 1) {
                ASSERT_EQ(pressed.At(x + 2, y + 1), normal.At(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(BmpBtnTest, DisabledFaceShowsTheCaptionInGreyText) {
    Draw(ODS_DISABLED);
    const Pixels disabled = Screen();
    EXPECT_TRUE(disabled.EdgesAre(kBackground));
    // The system colour is read at run time so that the expectation follows the current scheme.
    EXPECT_TRUE(disabled.Contains(::GetSysColor(COLOR_GRAYTEXT)));
    EXPECT_FALSE(disabled.Contains(kBlack));
    ASSERT_TRUE(disabled.Ink(kBackground));
}

TEST_F(BmpBtnTest, SettersRecolourCaptionAndFrame) {
    const COLORREF red = RGB(220, 0, 0), yellow = RGB(250, 240, 0);
    // Both setters are called before the hover, so the face painted on the mouse move must use
    // them.
    m_button.SetCaptionColor(red);
    m_button.SetFrameColor(yellow);
    MoveOver();
    const Pixels hover = Screen();
    EXPECT_TRUE(hover.EdgesAre(yellow));
    EXPECT_TRUE(hover.Contains(red));
    EXPECT_FALSE(hover.Contains(kBlack));
}

// The face each draw request leads to: by focus, selection, hover and disabled bits.
enum class Face { Normal, Hover, Pressed, Disabled };

struct FaceCase {
    const char* name;
    bool hoverFirst;                 // a mouse move before the draws
    // When this is set, it is drawn first, so a case can show that a face carries over into the
    // draw being looked at.
    std::optional<UINT> earlierDraw; // a draw request before the one looked at
    UINT itemState;
    Face expected;
};

// gtest finds this function through argument-dependent lookup, so a failing case is reported by
// its name.
void PrintTo(const FaceCase& c, std::ostream* os) {
    *os << c.name;
}

TestParent* BmpBtnTest::s_parent = nullptr;

class BmpBtnFaceTest : public BmpBtnTest, public ::testing::WithParamInterface<FaceCase> {
protected:
    // Which face the screen shows, told apart by frame, caption colour and caption position.
    std::optional<Face> FaceOnScreen(const RECT& normalInk) const {
        // With no ink, the result is nullopt. Without a frame, the face is Disabled for grey text
        // with no black, or Normal for black ink at the reference left. With a frame, it is Hover
        // at the reference left or Pressed 2 px to its right. Anything else is nullopt, so the
        // comparison fails.
        const Pixels pixels = Screen();
        const std::optional<RECT> ink = pixels.Ink(kBackground);
        if (!ink) {
            return std::nullopt;
        }
        if (pixels.EdgesAre(kBackground)) {
            if (pixels.Contains(::GetSysColor(COLOR_GRAYTEXT)) && !pixels.Contains(kBlack)) {
                return Face::Disabled;
            }
            if (pixels.Contains(kBlack) && ink->left == normalInk.left) {
                return Face::Normal;
            }
        } else if (pixels.EdgesAre(kFrame)) {
            if (ink->left == normalInk.left) {
                return Face::Hover;
            }
            if (ink->left == normalInk.left + 2) {
                return Face::Pressed;
            }
        }
        return std::nullopt;
    }
};

TEST_P(BmpBtnFaceTest, DrawItemPicksTheFace) {
    const FaceCase& c = GetParam();
    Draw(0); // the normal face, as the reference; it changes no state
    // The reference caption position is measured in each case rather than written into the test.
    const std::optional<RECT> normalInk = Screen().Ink(kBackground);
    ASSERT_TRUE(normalInk);
    if (c.hoverFirst) {
        MoveOver();
    }
    if (c.earlierDraw) {
        Draw(*c.earlierDraw);
    }
    Draw(c.itemState);
    EXPECT_EQ(FaceOnScreen(*normalInk), std::optional<Face>(c.expected));
}

// ODS_SELECTED without focus gives Normal, and focus with selection gives Pressed. Focus alone
// gives Hover after a hover, and otherwise repeats the earlier draw's face. Disabled wins over
// every other bit.
INSTANTIATE_TEST_SUITE_P(
    ItemStates, BmpBtnFaceTest,
    ::testing::Values(
        FaceCase{"unfocused after hover", true, std::nullopt, 0, Face::Normal},
        FaceCase{"unfocused and selected", false, std::nullopt, ODS_SELECTED, Face::Normal},
        FaceCase{"focused and selected", false, std::nullopt, ODS_FOCUS | ODS_SELECTED,
                 Face::Pressed},
        FaceCase{"focused with hover", true, 0u, ODS_FOCUS, Face::Hover},
        FaceCase{"focused no hover keeps pressed", false, ODS_FOCUS | ODS_SELECTED, ODS_FOCUS,
                 Face::Pressed},
        FaceCase{"focused no hover keeps normal", false, 0u, ODS_FOCUS, Face::Normal},
        FaceCase{"disabled over pressed", false, std::nullopt,
                 ODS_FOCUS | ODS_SELECTED | ODS_DISABLED, Face::Disabled},
        FaceCase{"disabled over hover", true, 0u, ODS_FOCUS | ODS_DISABLED, Face::Disabled},
        FaceCase{"disabled alone", false, std::nullopt, ODS_DISABLED, Face::Disabled}));

TEST_F(BmpBtnTest, HoverTimerRunsWhileThePointerIsOverAndStopsOutside) {
    RECT onScreen;
    ::GetWindowRect(m_hButton, &onScreen);
    // The real pointer is placed on the button's centre so that the button's timer finds it
    // inside.
    ASSERT_TRUE(::SetCursorPos(onScreen.left + kButtonW / 2, onScreen.top + kButtonH / 2));
    MoveOver();
    // Ticks are dispatched for 100 ms; the 30 ms sleep then queues a fresh tick that is not
    // dispatched before TimerPending peeks.
    Pump(std::chrono::milliseconds(100));
    ::Sleep(30);
    EXPECT_TRUE(TimerPending()) << "the pointer rests on the button: the timer keeps running";
    Draw(0);
    // Because the hover is still set, focus alone shows the hover face rather than repeating
    // Draw(0)'s normal face.
    Draw(ODS_FOCUS);
    EXPECT_TRUE(Screen().EdgesAre(kFrame)) << "still hovering: a focused draw shows the hover face";

    // The pointer goes 50 px beyond the button's bottom-right corner.
    ASSERT_TRUE(::SetCursorPos(onScreen.right + 50, onScreen.bottom + 50));
    Pump(std::chrono::milliseconds(100));
    ::Sleep(30);
    EXPECT_FALSE(TimerPending()) << "the first tick outside kills the timer";
    EXPECT_TRUE(Screen().EdgesAre(kBackground)) << "and shows the normal face";
    // Once the hover is cleared, focus alone repeats the normal face.
    Draw(ODS_FOCUS);
    EXPECT_TRUE(Screen().EdgesAre(kBackground)) << "hover was cleared: the face stays normal";
}

TEST_F(BmpBtnTest, SnapshotIsTakenAtTheFirstEraseOnly) {
    s_parent->m_crBack = kChangedBackground;
    ::RedrawWindow(s_parent->GetSafeHwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(std::chrono::milliseconds(50));

    // (15,15) in the parent lies above and left of the button, outside it.
    HDC parentDC = ::GetDC(s_parent->GetSafeHwnd());
    EXPECT_EQ(::GetPixel(parentDC, kButtonX - 5, kButtonY - 5), kChangedBackground)
        << "the parent did repaint in its new colour";
    ::ReleaseDC(s_parent->GetSafeHwnd(), parentDC);
    Draw(0);
    const Pixels face = Screen();
    EXPECT_TRUE(face.EdgesAre(kBackground)) << "the face still shows the first snapshot";
    EXPECT_FALSE(face.Contains(kChangedBackground));

    HDC buttonDC = ::GetDC(m_hButton);
    // An answer of 1 reports the background as erased.
    EXPECT_EQ(::SendMessageW(m_hButton, WM_ERASEBKGND, reinterpret_cast<WPARAM>(buttonDC), 0), 1)
        << "every erase request is answered TRUE";
    ::ReleaseDC(m_hButton, buttonDC);
}

TEST_F(BmpBtnTest, EnteringTheButtonKeepsThePointerShape) {
    const HCURSOR cross = ::LoadCursorW(nullptr, IDC_CROSS);
    ::SetCursor(cross);
    // TRUE marks the cursor as dealt with, and the unchanged GetCursor shows the handler did not
    // set another shape.
    EXPECT_EQ(::SendMessageW(m_hButton, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hButton),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(::GetCursor(), cross);
}

TEST_F(BmpBtnTest, IconFaces) {
    const COLORREF green = RGB(0, 200, 0);
    const HICON icon = MakeSolidIcon(16, green);
    ASSERT_NE(icon, nullptr);
    m_button.SetButtonIcon(icon, 16);

    // With a caption: the icon at (2,2), the caption after it, a frame when hovering.
    Draw(0);
    Pixels normal = Screen();
    // A 16-pixel icon at offset 2 covers (2,2) to (17,17), so (1,1) and (18,18) are just outside
    // it.
    EXPECT_EQ(normal.At(2, 2), green);
    EXPECT_EQ(normal.At(17, 17), green);
    EXPECT_EQ(normal.At(1, 1), kBackground);
    EXPECT_EQ(normal.At(18, 18), kBackground);
    EXPECT_TRUE(normal.EdgesAre(kBackground));
    bool inkAfterIcon = false;
    // The search starts at x = 20: the icon's 16 px plus a gap of 4.
    for (int x = 16 + 4; x < kButtonW - 1 && !inkAfterIcon; ++x) {
        for (int y = 1; y < kButtonH - 1; ++y) {
            inkAfterIcon = inkAfterIcon || normal.At(x, y) == kBlack;
        }
    }
    EXPECT_TRUE(inkAfterIcon) << "caption right of the icon";
    for (int x = 1; x < 16 + 4; ++x) {
        for (int y = 1; y < kButtonH - 1; ++y) {
            ASSERT_NE(normal.At(x, y), kBlack) << "no caption over the icon: " << x << "," << y;
        }
    }
    MoveOver();
    EXPECT_TRUE(Screen().EdgesAre(kFrame));

    // Without a caption: never a frame; the pressed icon one pixel further in.
    ::SetWindowTextW(m_hButton, L"");
    Draw(0);
    EXPECT_TRUE(Screen().EdgesAre(kBackground));
    MoveOver();
    EXPECT_TRUE(Screen().EdgesAre(kBackground)) << "hover icon face without a caption";
    Draw(ODS_FOCUS | ODS_SELECTED);
    const Pixels pressed = Screen();
    EXPECT_TRUE(pressed.EdgesAre(kBackground)) << "pressed icon face without a caption";
    // The pressed icon moves one pixel, covering (3,3) to (18,18).
    EXPECT_EQ(pressed.At(2, 2), kBackground);
    EXPECT_EQ(pressed.At(3, 3), green);
    EXPECT_EQ(pressed.At(18, 18), green);
    ::DestroyIcon(icon);
}

TEST_F(BmpBtnTest, OpaqueFaceBitmapsFromTheirTopLeftCorner) {
    // Larger than the button, every pixel different: the face shows its top-left corner. The
    // black dots show that nothing is transparent, black included.
    const auto pattern = [](int x, int y) {
        // Each pixel differs, since x < 180 and y < 70, with black dots at multiples of 7 across
        // and 5 down, such as (0,0), (7,0) and (0,5).
        return x % 7 == 0 && y % 5 == 0 ? kBlack : RGB(x, y, 77);
    };
    // The bitmaps are given in this order: the normal face for Draw(0), then the hover face and
    // the pressed face, as the checks below show.
    m_button.SetBitmaps(MakeBitmap(kButtonW + 60, kButtonH + 40, pattern),
                        MakeSolidBitmap(RGB(0, 250, 0)), MakeSolidBitmap(RGB(0, 0, 250)));
    Draw(0);
    const Pixels normal = Screen();
    for (int y = 0; y < kButtonH; ++y) {
        for (int x = 0; x < kButtonW; ++x) {
            // Every pixel, edges included, matches the pattern from (0,0), so the face is clipped
            // rather than scaled.
            ASSERT_EQ(normal.At(x, y), pattern(x, y)) << x << "," << y;
        }
    }
    MoveOver();
    const Pixels hover = Screen();
    EXPECT_TRUE(hover.EdgesAre(RGB(0, 250, 0)));
    // nullopt means every inside pixel is the solid green.
    EXPECT_EQ(hover.Ink(RGB(0, 250, 0)), std::nullopt) << "no caption and no frame on a bitmap";
    Draw(ODS_FOCUS | ODS_SELECTED);
    EXPECT_EQ(Screen().Ink(RGB(0, 0, 250)), std::nullopt);
    EXPECT_TRUE(Screen().EdgesAre(RGB(0, 0, 250)));
}

TEST_F(BmpBtnTest, MaskedFaceBitmapShowsTheSnapshotThroughTheTransparentColour) {
    const COLORREF magenta = RGB(255, 0, 255), blue = RGB(0, 0, 230);
    // The left half, x < 60, is the transparent magenta, and the right half is opaque blue.
    CBitmap face = MakeBitmap(kButtonW, kButtonH,
                              [&](int x, int) { return x < kButtonW / 2 ? magenta : blue; });
    const HBITMAP faceHandle = face.GetSafeHandle();
    // The handle and the bits are kept before the CBitmap is moved into the button, to compare
    // after each draw.
    const std::vector<BYTE> before = BitmapBits(faceHandle);
    m_button.SetBitmaps(std::move(face), CBitmap(), CBitmap());
    m_button.SetTransparentColor(magenta);

    // Three rounds show that repeated draws give the same face and never change the source bitmap.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Draw(0);
        const Pixels pixels = Screen();
        for (int y = 0; y < kButtonH; ++y) {
            for (int x = 0; x < kButtonW; ++x) {
                // Magenta pixels show the parent snapshot's colour instead.
                ASSERT_EQ(pixels.At(x, y), x < kButtonW / 2 ? kBackground : blue) << x << "," << y;
            }
        }
        EXPECT_EQ(BitmapBits(faceHandle), before) << "the face bitmap itself is unchanged";
    }

    // A state without a face bitmap falls back to the caption face.
    MoveOver();
    EXPECT_TRUE(Screen().EdgesAre(kFrame));
}

} // namespace
