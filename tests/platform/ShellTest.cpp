// The shell: icon hooks, the system-menu item and the About box, the application message box,
// and the shared start-up.
#include "ScriptedDialog.h"

#include "platform/App.h"
#include "platform/ResourceString.h"
#include "shell/AboutBox.h"
#include "shell/ShellIds.h"
#include "shell/ShellStartup.h"
#include "shell/WindowIcon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expected offsets all match (extent − icon + 1) / 2 under C++ integer division: 37 gives 6 /
// 2 = 3, 36 gives 5 / 2 = 2, and 0 gives −31 / 2 = −15 rather than the floored −16, which is the
// truncation the test name asserts.
TEST(Shell, CentredIconOffsetTruncatesTowardZero) {
    struct Case {
        int extent, icon, expected;
    } const cases[] = {{37, 32, 3}, {36, 32, 2}, {0, 32, -15}, {32, 32, 0}, {1, 32, -15}};
    for (const Case& c : cases) {
        EXPECT_EQ(shell::CentredIconOffset(c.extent, c.icon), c.expected)
            << c.extent << " / " << c.icon;
    }
}

// Records WM_SETICON order and WM_ICONERASEBKGND, and paints through the shell's hook.
class IconDialog : public ScriptedDialog {
public:
    // The wParam of each WM_SETICON in arrival order; the test expects the big icon and then the
    // small one.
    std::vector<WPARAM> iconKinds;
    HDC iconEraseDC = nullptr;
    std::vector<bool> paintedMinimised;

protected:
    // Default() lets the window really store the icon after it is recorded, so the later
    // WM_GETICON checks can see it.
    afx_msg LRESULT OnSetIconMessage(WPARAM wParam, LPARAM) {
        iconKinds.push_back(wParam);
        return Default();
    }
    // Returns 0 without default handling and keeps the DC, so the test can tell that the paint
    // hook erased the icon background.
    afx_msg LRESULT OnIconEraseBkgnd(WPARAM wParam, LPARAM) {
        iconEraseDC = reinterpret_cast<HDC>(wParam);
        return 0;
    }
    // PaintMinimisedIcon returns whether it drew the icon, which happens only when the window is
    // minimised. Each result is recorded, and ordinary dialog painting runs only when the hook
    // drew nothing.
    afx_msg void OnPaint() {
        const bool minimised = shell::PaintMinimisedIcon(*this, ::LoadIconW(nullptr, IDI_WARNING));
        paintedMinimised.push_back(minimised);
        if (!minimised) {
            CDialogEx::OnPaint();
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IconDialog, ScriptedDialog)
ON_MESSAGE(WM_SETICON, &IconDialog::OnSetIconMessage)
ON_MESSAGE(WM_ICONERASEBKGND, &IconDialog::OnIconEraseBkgnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Shell, IconHooks) {
    IconDialog dlg;
    const HICON icon = ::LoadIconW(nullptr, IDI_WARNING);
    // The icon is installed during initialisation, so both WM_SETICON messages have arrived before
    // onShown runs.
    dlg.onInit = [&](ScriptedDialog& d) { shell::InstallWindowIcon(d, icon); };
    dlg.onShown = [&](ScriptedDialog& d) {
        const HWND hWnd = d.GetSafeHwnd();
        EXPECT_EQ(dlg.iconKinds, (std::vector<WPARAM>{ICON_BIG, ICON_SMALL}));
        EXPECT_EQ(::SendMessageW(hWnd, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
        EXPECT_EQ(::SendMessageW(hWnd, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(icon));

        // The vector is cleared so that only this repaint counts, and UpdateWindow delivers
        // WM_PAINT at once, which leaves exactly one entry, false, for a window that is not
        // minimised.
        dlg.paintedMinimised.clear();
        d.Invalidate();
        ::UpdateWindow(hWnd);
        EXPECT_EQ(dlg.paintedMinimised, std::vector<bool>{false});

        d.ShowWindow(SW_MINIMIZE);
        dlg.paintedMinimised.clear();
        // The hook is called directly on the minimised window instead of waiting for a paint, and
        // it must report that it drew.
        EXPECT_TRUE(shell::PaintMinimisedIcon(d, icon));
        EXPECT_NE(dlg.iconEraseDC, nullptr); // erased with the paint DC before the icon
        d.EndDialog(IDOK);
    };
    // DoModal returns IDOK only if onShown ran through to its EndDialog.
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(Shell, SystemMenuItemAppendedOnlyWithText) {
    ScriptedDialog dlg;
    dlg.onShown = [](ScriptedDialog& d) {
        const HMENU menu = ::GetSystemMenu(d.GetSafeHwnd(), FALSE);
        const int before = ::GetMenuItemCount(menu);

        // IDS_MISSING_STRING has no text in the resources, so the call must add neither the item
        // nor its separator.
        shell::AppendSystemMenuItem(d, IDS_MISSING_STRING, 0x0020);
        EXPECT_EQ(::GetMenuItemCount(menu), before); // no text: no separator either

        shell::AppendAboutMenuItem(d);
        // This is an ASSERT because the reads by position below would otherwise look past the end
        // of the menu.
        ASSERT_EQ(::GetMenuItemCount(menu), before + 2);
        MENUITEMINFOW separator{};
        separator.cbSize = sizeof(separator);
        // Only fType is asked for, which is enough to recognise the separator.
        separator.fMask = MIIM_FTYPE;
        ::GetMenuItemInfoW(menu, before, TRUE, &separator);
        EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
        EXPECT_EQ(::GetMenuItemID(menu, before + 1), static_cast<UINT>(IDM_SYS_ABOUT));
        wchar_t text[64] = {};
        ::GetMenuStringW(menu, before + 1, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, L"关于 Test(&A)...");
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(Shell, AboutBoxRunsForItsSystemCommandsOnly) {
    ScriptedDialog mainDlg;
    CWinApp* app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    // The About box is run modally over the application's main window, so the main window is set
    // to this dialog here and cleared again after DoModal, because the application object is
    // shared by all tests.
    app->m_pMainWnd = &mainDlg;
    std::vector<UINT> opened;
    mainDlg.onShown = [&](ScriptedDialog& d) {
        // Five commands are tried; only the first three are expected to open the box (see the
        // check at the end).
        for (UINT nID : {0x0010u, 0x0013u, 0x001Fu, 0x0020u, static_cast<UINT>(SC_MOVE)}) {
            bool sawAbout = false, mainDisabled = false;
            // While the About box runs its modal loop, the callback keeps returning false until it
            // finds the box. It then records what it saw and posts IDCANCEL, and it returns true
            // once that post succeeds.
            PollingTimer closer([&] {
                HWND about = FindThreadDialog(L"关于 Test");
                if (about == nullptr) {
                    return false;
                }
                sawAbout = true;
                // This is read while the box is up: a disabled main window shows that the box is
                // modal over it.
                mainDisabled = !::IsWindowEnabled(d.GetSafeHwnd());
                return ::PostMessageW(about, WM_COMMAND, IDCANCEL, 0) != FALSE;
            });
            const bool ran = shell::RunAboutForSysCommand(nID);
            // A true return without a box, or a box after a false return, both fail this check.
            EXPECT_EQ(ran, sawAbout) << nID;
            if (ran) {
                opened.push_back(nID);
                EXPECT_TRUE(mainDisabled) << nID; // modal over the main window
            }
        }
        // Once every box has closed, the main window must be enabled again.
        EXPECT_TRUE(::IsWindowEnabled(d.GetSafeHwnd()));
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(mainDlg.DoModal(), IDOK);
    app->m_pMainWnd = nullptr;
    EXPECT_EQ(opened, (std::vector<UINT>{0x0010, 0x0013, 0x001F}));
}

// Filled in by the reader callback; it must outlive the PollingTimer that holds a reference to it.
struct BoxSeen {
    std::wstring caption, text;
    HWND owner = nullptr;
    bool exclamation = false;
};

// Reads the application message box of this thread and presses OK.
PollingTimer ReadAndConfirmBox(BoxSeen& seen) {
    // seen is captured by reference, so in each use it is declared before the timer and lives past
    // the AfxMessageBox call.
    return PollingTimer([&seen] {
        HWND box = FindThreadDialog(L"platform_test");
        if (box == nullptr) {
            return false;
        }
        seen.caption = WindowText(box);
        seen.text = WindowText(::GetDlgItem(box, 0xFFFF));
        seen.owner = ::GetWindow(box, GW_OWNER);
        const HICON exclamation = ::LoadIconW(nullptr, IDI_EXCLAMATION);
        // The box counts as an exclamation box if either candidate control is visible and holds
        // the system's exclamation icon.
        for (int iconId : {0x0014, 0x0440}) { // the icon control of the system's box
            HWND icon = ::GetDlgItem(box, iconId);
            if (icon != nullptr && ::IsWindowVisible(icon) &&
                ::SendMessageW(icon, STM_GETICON, 0, 0) == reinterpret_cast<LRESULT>(exclamation)) {
                seen.exclamation = true;
            }
        }
        return ::PostMessageW(box, WM_COMMAND, IDOK, 0) != FALSE;
    });
}

TEST(Shell, AfxMessageBoxIsCaptionedWithTheExecutableName) {
    std::wstring expectedText;
    ASSERT_TRUE(LoadResourceString(IDS_TEST_PROMPT, expectedText));
    EXPECT_EQ(expectedText, L"测试: Ümlaut ✓");
    {
        BoxSeen seen;
        PollingTimer reader = ReadAndConfirmBox(seen);
        EXPECT_EQ(AfxMessageBox(IDS_TEST_PROMPT, MB_OK), IDOK);
        EXPECT_EQ(seen.caption, L"platform_test");
        EXPECT_EQ(seen.text, expectedText);
        EXPECT_EQ(seen.owner, nullptr); // no main window
        EXPECT_TRUE(seen.exclamation);
    }
    // With a main window, it owns the box.
    ScriptedDialog mainDlg;
    // With a main window set, AfxMessageBox should make it the owner of the box. It is cleared
    // again at the end because the application object is shared.
    AfxGetApp()->m_pMainWnd = &mainDlg;
    BoxSeen seen;
    HWND mainHwnd = nullptr;
    mainDlg.onShown = [&](ScriptedDialog& d) {
        mainHwnd = d.GetSafeHwnd();
        PollingTimer reader = ReadAndConfirmBox(seen);
        // No style is passed here; the box still closes with IDOK because the reader presses OK.
        EXPECT_EQ(AfxMessageBox(IDS_TEST_PROMPT), IDOK);
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(mainDlg.DoModal(), IDOK);
    AfxGetApp()->m_pMainWnd = nullptr;
    EXPECT_EQ(seen.text, expectedText);
    EXPECT_NE(mainHwnd, nullptr);
    EXPECT_EQ(seen.owner, mainHwnd);
    EXPECT_EQ(AfxMessageBox(IDS_MISSING_STRING), 0); // nothing to say: no box
}

// Collects what the process writes to the debugger output. OutputDebugString raises a
// debug-print exception that a debugger would consume; a vectored handler sees it first. Newer
// Windows raise the UTF-16 text; Wine raises only its conversion to the ANSI code page.
class DebugOutputCapture {
public:
    // s_lines is static and is cleared here, so only one capture should be alive at a time; the
    // second test destroys its first capture before it builds the next. Passing 1 puts the handler
    // first in the vectored chain.
    DebugOutputCapture() : m_handler(::AddVectoredExceptionHandler(1, &Handler)) { s_lines = {}; }
    ~DebugOutputCapture() { ::RemoveVectoredExceptionHandler(m_handler); }
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    // The lines as they were raised: UTF-16 when the system gives it, else the ANSI bytes.
    static std::vector<std::string> Lines() { return s_lines; }
    // How a line written with OutputDebugStringW shows up in Lines().
    static std::string AsRaised(const std::wstring& line) {
        // s_wide is set by the handler once it has seen a wide print, so this choice is only
        // meaningful after the code under test has written something.
        if (s_wide) {
            return std::string(reinterpret_cast<const char*>(line.data()),
                               line.size() * sizeof(wchar_t));
        }
        // With −1, the size includes the terminating NUL, so "ab\n" gives 4. The buffer is then
        // cut to 3 bytes, matching the length − 1 that the handler stores.
        const int size =
            ::WideCharToMultiByte(CP_ACP, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(size), '\0');
        ::WideCharToMultiByte(CP_ACP, 0, line.c_str(), -1, bytes.data(), size, nullptr, nullptr);
        bytes.resize(static_cast<size_t>(size - 1));
        return bytes;
    }

private:
    // ExceptionInformation[0] is the text length including its NUL, and [1] is the text.
    // Continuing execution lets OutputDebugString return normally, while any other exception is
    // passed on down the chain.
    static LONG CALLBACK Handler(EXCEPTION_POINTERS* info) {
        const EXCEPTION_RECORD* record = info->ExceptionRecord;
        const ULONG_PTR length =
            record->NumberParameters >= 2 ? record->ExceptionInformation[0] : 0;
        const auto* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
        if (record->ExceptionCode == kPrintWide) {
            s_wide = true;
            // For a wide print the length counts wchar_t units, so "hi\n" arrives with length 4
            // and is stored as (4 − 1) × 2 = 6 bytes.
            s_lines.emplace_back(text, (length - 1) * sizeof(wchar_t)); // length counts the NUL
            return EXCEPTION_CONTINUE_EXECUTION;
        }
        if (record->ExceptionCode == kPrintAnsi) {
            s_lines.emplace_back(text, length - 1);
            return EXCEPTION_CONTINUE_EXECUTION;
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    static constexpr DWORD kPrintAnsi = 0x40010006;
    static constexpr DWORD kPrintWide = 0x4001000A;
    // These are static because the handler is a plain callback with no object to reach.
    static inline std::vector<std::string> s_lines;
    static inline bool s_wide = false;
    // The handle returned by AddVectoredExceptionHandler, which is needed to remove the handler
    // again.
    PVOID m_handler;
};

// A main dialog that ends itself once shown, recording what the application looked like.
class SelfEndingDialog : public ScriptedDialog {
public:
    // This is static because the dialog object exists only inside RunDialogApplication; the test
    // reads it after that call has returned.
    static inline CWnd* mainWndSeen = nullptr;
    SelfEndingDialog() {
        onShown = [](ScriptedDialog& d) {
            mainWndSeen = AfxGetMainWnd();
            d.EndDialog(IDOK);
        };
    }
};

class MissingTemplateDialog : public ScriptedDialog {
public:
    // IDD_MISSING_DIALOG has no template in the resources, so creating this dialog fails.
    MissingTemplateDialog() : ScriptedDialog(IDD_MISSING_DIALOG) {}
};

// The start-up returns FALSE even after the main dialog has run and ended normally.
TEST(Shell, StartupRunsTheMainDialogAndReturnsFalse) {
    CWinApp& app = *AfxGetApp();
    DebugOutputCapture debugOutput;
    EXPECT_EQ(RunDialogApplication<SelfEndingDialog>(app, DialogFailureReport::DebuggerLines),
              FALSE);
    EXPECT_NE(SelfEndingDialog::mainWndSeen, nullptr); // it was the main window while it ran
    EXPECT_EQ(AfxGetMainWnd(), nullptr);               // and is no longer afterwards
    EXPECT_EQ(app.GetRegistryKey(), L"应用程序向导生成的本地应用程序");
    EXPECT_TRUE(DebugOutputCapture::Lines().empty()); // the window was created: nothing to say
}

// The same failure is run twice: Silent must write nothing, and only DebuggerLines writes the two
// warnings.
TEST(Shell, MainDialogNotCreatedWritesTheDebuggerLinesOnlyWhenAsked) {
    CWinApp& app = *AfxGetApp();
    {
        DebugOutputCapture debugOutput;
        EXPECT_EQ(RunDialogApplication<MissingTemplateDialog>(app, DialogFailureReport::Silent),
                  FALSE);
        EXPECT_TRUE(DebugOutputCapture::Lines().empty());
    }
    DebugOutputCapture debugOutput;
    EXPECT_EQ(RunDialogApplication<MissingTemplateDialog>(app, DialogFailureReport::DebuggerLines),
              FALSE);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    // Building the expected lines through AsRaised lets the comparison hold both where the system
    // raises UTF-16 and where it raises only ANSI bytes.
    const std::vector<std::string> expected = {
        DebugOutputCapture::AsRaised(L"警告: 对话框创建失败，应用程序将意外终止。\n"),
        DebugOutputCapture::AsRaised(L"警告: 如果您在对话框上使用 MFC 控件，则无法 #define "
                                     L"_AFX_NO_MFC_CONTROLS_IN_DIALOGS。\n"),
    };
    EXPECT_EQ(DebugOutputCapture::Lines(), expected);
}

} // namespace
