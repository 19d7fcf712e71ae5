// Message-map dispatch of every entry kind, command routing to the application, reflection of
// owner-draw requests, and binding/unbinding of objects and windows.
#include "ScriptedDialog.h"

#include "platform/App.h"
#include "platform/Button.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Away from WM_APP + 100 and + 101, which ScriptedDialog already handles.
constexpr UINT WM_TEST_USER = WM_APP + 1;

// Its map catches ID_HELP, so a command that no window handles is counted here.
class TestApp : public CWinApp {
public:
    int helpCommands = 0;

protected:
    afx_msg void OnHelpCommand() { ++helpCommands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(ID_HELP, &TestApp::OnHelpCommand)
END_MESSAGE_MAP()

TestApp theApp; // the test program's application object

// A control with the handlers of the bitmap button's map; records what reaches it.
class RecordingButton : public CButton {
public:
    // True only if the window handle was already attached when PreSubclassWindow ran.
    bool boundBeforePreSubclass = false;
    std::vector<DRAWITEMSTRUCT> draws;
    UINT moveFlags = 0;
    CPoint movePoint{0, 0};
    int moves = 0;
    HDC eraseDC = nullptr;
    HWND cursorWindow = nullptr;
    UINT cursorHitTest = 0, cursorMessage = 0;
    std::vector<UINT_PTR> timers;

    // Each request is copied, so later checks do not depend on the pointer passed in.
    void DrawItem(LPDRAWITEMSTRUCT item) override { draws.push_back(*item); }

protected:
    void PreSubclassWindow() override { boundBeforePreSubclass = GetSafeHwnd() != nullptr; }
    afx_msg void OnMouseMove(UINT nFlags, CPoint point) {
        ++moves;
        moveFlags = nFlags;
        movePoint = point;
        // Passed on, so the base button's own mouse handling still happens.
        CButton::OnMouseMove(nFlags, point);
    }
    afx_msg BOOL OnEraseBkgnd(CDC* pDC) {
        eraseDC = pDC->GetSafeHdc();
        // TRUE tells the system the background is already erased.
        return TRUE;
    }
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
        cursorWindow = pWnd->GetSafeHwnd();
        cursorHitTest = nHitTest;
        cursorMessage = message;
        // TRUE means the cursor is set, so nothing further handles the message.
        return TRUE;
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent) { timers.push_back(nIDEvent); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_TIMER()
END_MESSAGE_MAP()

// A dialog with one handler of each kind a main window uses.
class MapDialog : public ScriptedDialog {
public:
    RecordingButton button;
    int clicks = 0, paints = 0, handledSysCommands = 0;
    std::vector<UINT> sysCommands;
    // 0xFFFF is no CTLCOLOR_ value, so any change shows that OnCtlColor ran.
    UINT ctlColorKind = 0xFFFF;
    HWND ctlColorWindow = nullptr;
    HDC ctlColorDC = nullptr;
    // Made per dialog and deleted in the destructor.
    HBRUSH staticBrush = ::CreateSolidBrush(RGB(1, 2, 3));
    // A shared system icon from LoadIconW, so nothing destroys it.
    HICON dragIcon = ::LoadIconW(nullptr, IDI_INFORMATION);

    MapDialog() {
        // The control exists only once the dialog window does, so it is subclassed from the onInit
        // hook, not here.
        onInit = [](ScriptedDialog& self) {
            auto& dlg = static_cast<MapDialog&>(self);
            dlg.button.SubclassDlgItem(IDC_TEST_OWNERDRAW, &dlg);
        };
    }
    ~MapDialog() override { ::DeleteObject(staticBrush); }

protected:
    afx_msg LRESULT OnTestUser(WPARAM wParam, LPARAM lParam) {
        // Send(4, 2) gives 4 * 10 + 2 = 42.
        return static_cast<LRESULT>(wParam * 10 + lParam);
    }
    afx_msg void OnClicked() { ++clicks; }
    afx_msg void OnPaint() {
        ++paints;
        CDialogEx::OnPaint();
    }
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam) {
        sysCommands.push_back(nID);
        // The low four bits are masked off first: 0x0013 & 0xFFF0 is 0x0010, handled here;
        // SC_MINIMIZE falls to the base and minimises the window.
        if ((nID & 0xFFF0) == 0x0010) {
            ++handledSysCommands;
        } else {
            CDialogEx::OnSysCommand(nID, lParam);
        }
    }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        ctlColorKind = nCtlColor;
        ctlColorWindow = pWnd->GetSafeHwnd();
        ctlColorDC = pDC->GetSafeHdc();
        // Only static controls get this brush; every other kind goes to the base.
        if (nCtlColor == CTLCOLOR_STATIC) {
            return staticBrush;
        }
        return CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    afx_msg HCURSOR OnQueryDragIcon() { return dragIcon; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MapDialog, ScriptedDialog)
ON_MESSAGE(WM_TEST_USER, &MapDialog::OnTestUser)
ON_BN_CLICKED(IDC_TEST_BUTTON, &MapDialog::OnClicked)
ON_WM_PAINT()
ON_WM_SYSCOMMAND()
ON_WM_CTLCOLOR()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

LRESULT Send(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(hWnd, message, wParam, lParam);
}

TEST(MessageMap, DialogHandlersReceiveTypedArguments) {
    MapDialog dlg;
    dlg.onShown = [](ScriptedDialog& self) {
        auto& d = static_cast<MapDialog&>(self);
        const HWND hWnd = d.GetSafeHwnd();

        EXPECT_EQ(Send(hWnd, WM_TEST_USER, 4, 2), 42);

        // BM_CLICK makes the button notify its parent with BN_CLICKED, which the map routes to
        // OnClicked.
        Send(d.Item(IDC_TEST_BUTTON), BM_CLICK); // the button's own click, as from the mouse
        EXPECT_EQ(d.clicks, 1);

        // UpdateWindow sends the pending WM_PAINT at once, so paints counts it before the check.
        d.Invalidate();
        ::UpdateWindow(hWnd);
        EXPECT_GE(d.paints, 1);

        HDC dc = ::GetDC(hWnd);
        const HWND label = d.Item(IDC_TEST_STATIC);
        // WM_CTLCOLORSTATIC carries the DC in wParam and the control in lParam; OnCtlColor must
        // receive both as typed objects.
        EXPECT_EQ(Send(hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(label)),
                  reinterpret_cast<LRESULT>(d.staticBrush));
        EXPECT_EQ(d.ctlColorKind, static_cast<UINT>(CTLCOLOR_STATIC));
        EXPECT_EQ(d.ctlColorWindow, label);
        EXPECT_EQ(d.ctlColorDC, dc);
        // Another kind goes through the base to the default: a system brush, not ours.
        const LRESULT editBrush = Send(hWnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(d.Item(IDC_TEST_EDIT)));
        EXPECT_EQ(d.ctlColorKind, static_cast<UINT>(CTLCOLOR_EDIT));
        EXPECT_NE(editBrush, 0);
        EXPECT_NE(editBrush, reinterpret_cast<LRESULT>(d.staticBrush));
        ::ReleaseDC(hWnd, dc);

        EXPECT_EQ(Send(hWnd, WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(d.dragIcon));

        // Handled here: nothing happens to the window. Not handled: the default minimises it.
        Send(hWnd, WM_SYSCOMMAND, 0x0013);
        EXPECT_EQ(d.handledSysCommands, 1);
        EXPECT_FALSE(::IsIconic(hWnd));
        Send(hWnd, WM_SYSCOMMAND, SC_MINIMIZE);
        EXPECT_EQ(d.handledSysCommands, 1);
        EXPECT_TRUE(::IsIconic(hWnd));
        EXPECT_EQ(d.sysCommands, (std::vector<UINT>{0x0013, SC_MINIMIZE}));

        // A command no window handles reaches the application's map.
        const int before = theApp.helpCommands;
        // The dialog has no ID_HELP handler, so the command is routed on to theApp's map.
        Send(hWnd, WM_COMMAND, ID_HELP);
        EXPECT_EQ(theApp.helpCommands, before + 1);

        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(MessageMap, SubclassedControlGetsItsMessagesAndOwnerDrawReflection) {
    MapDialog dlg;
    dlg.onShown = [](ScriptedDialog& self) {
        auto& d = static_cast<MapDialog&>(self);
        RecordingButton& b = d.button;
        const HWND control = d.Item(IDC_TEST_OWNERDRAW);
        ASSERT_EQ(b.GetSafeHwnd(), control);
        EXPECT_TRUE(b.boundBeforePreSubclass);
        // GetDlgItem hands back the bound RecordingButton itself, not another wrapper for the same
        // window.
        EXPECT_EQ(d.GetDlgItem(IDC_TEST_OWNERDRAW).get(), &b); // the bound object, not a view

        // Cleared first, so only draws from the repaint below count; the parent receives
        // WM_DRAWITEM and passes it back to the button's DrawItem.
        b.draws.clear();
        ::InvalidateRect(control, nullptr, TRUE);
        ::UpdateWindow(control);
        ASSERT_FALSE(b.draws.empty()); // the parent's WM_DRAWITEM reached CButton::DrawItem
        EXPECT_EQ(b.draws.back().hwndItem, control);
        EXPECT_EQ(b.draws.back().CtlID, static_cast<UINT>(IDC_TEST_OWNERDRAW));

        // Coordinates are signed: a point left of and above the control stays negative.
        Send(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-3, -7));
        EXPECT_EQ(b.moves, 1);
        EXPECT_EQ(b.moveFlags, static_cast<UINT>(MK_LBUTTON));
        EXPECT_EQ(b.movePoint.x, -3);
        EXPECT_EQ(b.movePoint.y, -7);

        HDC dc = ::GetDC(control);
        EXPECT_EQ(Send(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), TRUE);
        EXPECT_EQ(b.eraseDC, dc);
        ::ReleaseDC(control, dc);

        EXPECT_EQ(Send(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                  TRUE);
        EXPECT_EQ(b.cursorWindow, control);
        EXPECT_EQ(b.cursorHitTest, static_cast<UINT>(HTCLIENT));
        EXPECT_EQ(b.cursorMessage, static_cast<UINT>(WM_MOUSEMOVE));

        // onShown runs inside a handler, so the modal loop is not pumping; PumpUntil dispatches
        // the WM_TIMER itself.
        b.SetTimer(1, 10);
        EXPECT_TRUE(PumpUntil([&] { return !b.timers.empty(); }));
        b.KillTimer(1);
        EXPECT_EQ(b.timers.front(), 1u);

        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The control's WM_NCDESTROY unbound the object: nothing refers to the dead window.
    EXPECT_EQ(dlg.button.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TEST(MessageMap, ObjectDestroyedBeforeItsWindowGivesTheWindowBack) {
    const HWND control = ::CreateWindowW(L"BUTTON", L"x", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(control, nullptr);
    const LONG_PTR classProc = ::GetWindowLongPtrW(control, GWLP_WNDPROC);
    auto* button = new RecordingButton;
    ASSERT_TRUE(button->SubclassWindow(control));
    EXPECT_EQ(CWnd::FromBoundHandle(control), button);
    RecordingButton second;
    // A window already bound to an object cannot be subclassed by a second one.
    EXPECT_FALSE(second.SubclassWindow(control)); // one object per window
    // Deleting the object unbinds the window and puts back the class procedure saved before
    // subclassing.
    delete button;

    EXPECT_EQ(CWnd::FromBoundHandle(control), nullptr);
    EXPECT_EQ(::GetWindowLongPtrW(control, GWLP_WNDPROC), classProc);
    // The RecordingButton it was bound to is gone, so this message must reach only the class
    // procedure.
    Send(control, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)); // reaches only the class procedure now
    EXPECT_TRUE(::DestroyWindow(control));
}

TEST(MessageMap, GetDlgItemTextRoundTripAndMissingItem) {
    ScriptedDialog dlg;
    dlg.onShown = [](ScriptedDialog& d) {
        // The last character needs a surrogate pair, so the round trip must carry a UTF-16 pair
        // intact.
        const std::wstring text = L"Relay-1 开 ✓ é 𝄞"; // BMP and a surrogate pair
        EXPECT_TRUE(d.GetDlgItem(IDC_TEST_BUTTON)->SetWindowText(text));
        std::wstring back;
        d.GetDlgItem(IDC_TEST_BUTTON)->GetWindowText(back);
        EXPECT_EQ(back, text);
        EXPECT_EQ(WindowText(d.Item(IDC_TEST_BUTTON)), text);

        d.GetDlgItem(IDC_TEST_EDIT)->SetWindowText(L"");
        d.GetDlgItem(IDC_TEST_EDIT)->GetWindowText(back);
        EXPECT_EQ(back, L"");

        // For an ID with no control the result tests false, yet the test calls through it: reading
        // gives an empty string and writing reports failure.
        auto missing = d.GetDlgItem(4242);
        EXPECT_FALSE(missing);
        missing->GetWindowText(back);
        EXPECT_EQ(back, L"");
        EXPECT_FALSE(missing->SetWindowText(L"x"));
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

} // namespace
