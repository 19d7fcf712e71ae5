// A small window for the driver's own tests. It starts minimised, like the programs it stands
// for, and its buttons change a caption at once, change it later, or open a "Message" box.

#include "TestWindow.h"

#include <string>

namespace {

// Registered in wWinMain; this class also carries the background brush that the screenshot test
// samples.
constexpr wchar_t kClassName[] = L"UiDriverTestWindow";
constexpr UINT_PTR kLaterTimer = 1;
// The Later button's delay, long enough that the caption change has to be waited for.
constexpr UINT kLaterMilliseconds = 300;

// Counts Count clicks for the life of the process.
int g_clicks = 0;

void CreateControls(HWND window) {
    // Child controls are created with the window's own module instance.
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    struct Control {
        const wchar_t* className;
        const wchar_t* text;
        int id;
        int x, y, width, height;
    };
    const Control controls[] = {
        {L"BUTTON", L"Count", testwin::kCountButton, 10, 10, 90, 24},
        {L"BUTTON", L"Later", testwin::kLaterButton, 110, 10, 90, 24},
        {L"BUTTON", L"Box", testwin::kBoxButton, 210, 10, 90, 24},
        {L"STATIC", L"Waiting", testwin::kCaption, 10, 170, 300, 20},
    };
    // For a child window the menu argument is its control id, which is what SetDlgItemTextW uses
    // to find each control.
    for (const auto& c : controls)
        CreateWindowExW(0, c.className, c.text, WS_CHILD | WS_VISIBLE, c.x, c.y, c.width, c.height,
                        window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance,
                        nullptr);
}

void OnCommand(HWND window, int id) {
    switch (id) {
    case testwin::kCountButton:
        // The counter is bumped before formatting, so the first click shows "Clicked 1".
        SetDlgItemTextW(window, testwin::kCaption,
                        (L"Clicked " + std::to_wstring(++g_clicks)).c_str());
        break;
    case testwin::kLaterButton:
        // Reusing the same timer id replaces a pending timer instead of adding a second one.
        SetTimer(window, kLaterTimer, kLaterMilliseconds, nullptr);
        break;
    case testwin::kBoxButton: {
        // Shaped like the programs' boxes: no owner, system-modal, OK only, no icon.
        const int answer =
            MessageBoxW(nullptr, testwin::kBoxText, L"Message", MB_OK | MB_SYSTEMMODAL);
        SetDlgItemTextW(window, testwin::kCaption,
                        answer == IDOK ? L"Box answered OK" : L"Box answered otherwise");
        break;
    }
    }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        CreateControls(window);
        return 0;
    case WM_COMMAND:
        // The low word of wParam carries the id of the clicked control.
        OnCommand(window, LOWORD(wParam));
        return 0;
    case WM_TIMER:
        // The timer is one-shot: it is killed on its first tick, so "Late" is set once.
        KillTimer(window, kLaterTimer);
        SetDlgItemTextW(window, testwin::kCaption, L"Late");
        return 0;
    case WM_DESTROY:
        // The exit code travels as the WM_QUIT wParam that wWinMain returns.
        PostQuitMessage(testwin::kExitCode);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The class brush paints the client area in the colour the screenshot test looks for.
    windowClass.hbrBackground = CreateSolidBrush(testwin::kBackground);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassW(&windowClass))
        return 1;

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, testwin::kClientWidth, testwin::kClientHeight};
    // Grows the rectangle from client size to frame size, so the client area comes out exactly
    // kClientWidth by kClientHeight.
    AdjustWindowRect(&frame, style, FALSE);
    const HWND window =
        CreateWindowExW(0, kClassName, testwin::kTitle, style, 40, 40, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    // Starts minimised; tests restore the window when they need it visible.
    ShowWindow(window, SW_SHOWMINIMIZED);

    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error, and both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // After WM_QUIT, wParam holds the code that was given to PostQuitMessage.
    return static_cast<int>(message.wParam);
}
