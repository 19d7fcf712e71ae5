// DoModal: creating, running and ending modal dialogs, and how they are shown.
#include "ScriptedDialog.h"

#include "shell/ShellIds.h"

#include <gtest/gtest.h>

namespace {

// A key press arrives as a down then an up; 1 is a repeat count of one, and 0xC0000001 also sets
// the previous-state and transition bits a real release carries.
void PostKey(HWND hWnd, WPARAM key) {
    ::PostMessageW(hWnd, WM_KEYDOWN, key, 1);
    ::PostMessageW(hWnd, WM_KEYUP, key, 0xC0000001);
}

// One way of ending a dialog: action runs from onShown, and expected is what DoModal must return.
struct EndCase {
    const char* name;
    std::function<void(ScriptedDialog&)> action;
    INT_PTR expected;
};

TEST(DoModal, EndsWithTheResultOfEachWayOut) {
    const EndCase cases[] = {
        // The focus starts on the read-only edit; no push button is the default.
        {"Enter on the edit", [](ScriptedDialog& d) { PostKey(d.Item(IDC_TEST_EDIT), VK_RETURN); },
         IDOK},
        {"Escape", [](ScriptedDialog& d) { PostKey(d.Item(IDC_TEST_EDIT), VK_ESCAPE); }, IDCANCEL},
        {"close box", [](ScriptedDialog& d) { d.PostMessage(WM_SYSCOMMAND, SC_CLOSE); }, IDCANCEL},
        {"EndDialog from a timer", [](ScriptedDialog& d) { d.SetTimer(7, 20); }, 77},
        {"EndDialog from a posted message",
         [](ScriptedDialog& d) { d.PostMessage(WM_TEST_END, 55); }, 55},
    };
    // Each case gets a fresh dialog; SCOPED_TRACE names the case in any failure.
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialog dlg;
        HWND focusAtStart = nullptr;
        // Focus is read before acting, so every case also checks that some control had focus once
        // the loop ran.
        dlg.onShown = [&](ScriptedDialog& d) {
            focusAtStart = ::GetFocus();
            c.action(d);
        };
        // Only the timer case sets timer 7; it is killed first so it cannot fire again while the
        // dialog ends with 77.
        dlg.onTimer = [](ScriptedDialog& d, UINT_PTR id) {
            if (id == 7) {
                d.KillTimer(7);
                d.EndDialog(77);
            }
        };
        EXPECT_EQ(dlg.DoModal(), c.expected);
        // After DoModal returns, the object holds no window.
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
        EXPECT_NE(focusAtStart, nullptr);
    }
}

// The template yields no window: DoModal returns -1 and onInit is never reached.
TEST(DoModal, ReturnsMinusOneWhenTheWindowCannotBeCreated) {
    ScriptedDialog dlg(IDD_MISSING_DIALOG);
    bool initialised = false;
    dlg.onInit = [&](ScriptedDialog&) { initialised = true; };
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(initialised);
}

TEST(DoModal, DialogThatMinimisesItselfStaysMinimised) {
    ScriptedDialog dlg;
    bool iconicAtShow = false, iconicLater = false, visibleLater = false;
    // Minimised in onInit, before DoModal first shows the dialog; after 300 ms it must still be
    // iconic and still visible.
    dlg.onInit = [](ScriptedDialog& d) { d.ShowWindow(SW_MINIMIZE); };
    dlg.onShown = [&](ScriptedDialog& d) {
        iconicAtShow = d.IsIconic() != FALSE;
        d.SetTimer(1, 300); // let the system do whatever it would do after start-up
    };
    dlg.onTimer = [&](ScriptedDialog& d, UINT_PTR) {
        iconicLater = d.IsIconic() != FALSE;
        visibleLater = ::IsWindowVisible(d.GetSafeHwnd()) != FALSE;
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(iconicAtShow);
    EXPECT_TRUE(iconicLater);
    EXPECT_TRUE(visibleLater);
}

TEST(DoModal, TemplateWithoutVisibleStyleIsShownAndOwnerDisabledMeanwhile) {
    ScriptedDialog owner;
    bool childVisible = false, ownerDisabled = false, ownerEnabledAfter = false;
    INT_PTR childResult = 0;
    owner.onShown = [&](ScriptedDialog& o) {
        // Owned by the running owner dialog, so its DoModal runs nested inside the owner's modal
        // loop.
        ScriptedDialog child(IDD_ABOUT_DIALOG, &o);
        child.onShown = [&](ScriptedDialog& c) {
            childVisible = ::IsWindowVisible(c.GetSafeHwnd()) != FALSE;
            ownerDisabled = !::IsWindowEnabled(o.GetSafeHwnd());
            EXPECT_EQ(::GetWindow(c.GetSafeHwnd(), GW_OWNER), o.GetSafeHwnd());
            // A message box nested in the nested dialog runs and returns.
            PollingTimer closer([] {
                HWND box = FindThreadDialog(L"nested");
                return box != nullptr && ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            });
            EXPECT_EQ(::MessageBoxW(c.GetSafeHwnd(), L"text", L"nested", MB_OK), IDOK);
            // After the box returns, Enter on the About box's default OK button ends the child
            // with IDOK.
            PostKey(c.Item(IDOK), VK_RETURN); // the About box's default button
        };
        childResult = child.DoModal();
        // Checked right after the child returns: the owner, disabled while the child ran, must be
        // enabled again.
        ownerEnabledAfter = ::IsWindowEnabled(o.GetSafeHwnd()) != FALSE;
        o.EndDialog(IDOK);
    };
    EXPECT_EQ(owner.DoModal(), IDOK);
    EXPECT_EQ(childResult, IDOK);
    EXPECT_TRUE(childVisible);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(ownerEnabledAfter);
}

// The ID 0x0010 keeps its low four bits clear, which Windows reserves in system-command IDs; the
// appended item must land at position before + 1 with its non-ASCII text intact.
TEST(DoModal, SystemMenuTakesAppendedItems) {
    ScriptedDialog dlg;
    dlg.onShown = [](ScriptedDialog& d) {
        CMenu menu = d.GetSystemMenu(FALSE);
        ASSERT_NE(menu.GetSafeHmenu(), nullptr);
        const int before = ::GetMenuItemCount(menu.GetSafeHmenu());
        EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
        EXPECT_TRUE(menu.AppendMenu(MF_STRING, 0x0010, L"关于 X(&A)..."));
        ASSERT_EQ(::GetMenuItemCount(menu.GetSafeHmenu()), before + 2);
        wchar_t text[64] = {};
        ::GetMenuStringW(menu.GetSafeHmenu(), 0x0010, text, 64, MF_BYCOMMAND);
        EXPECT_STREQ(text, L"关于 X(&A)...");
        EXPECT_EQ(::GetMenuItemID(menu.GetSafeHmenu(), before + 1), 0x0010u);
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

} // namespace
