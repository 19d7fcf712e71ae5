// The floor a program's click is measured against: a window with one button and a blocking
// Winsock connection to a simulated board, no class layer, no rules. A click sends relay 1's frame
// (switching it to the opposite of what the button shows), waits for the board's answer and shows
// it on the button. "velkor-bench-client 16" speaks to the sixteen-relay board, "... 8" to the
// eight-relay board; it connects before it shows its window and ends if it cannot.

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <string>

namespace {

constexpr int kButton = 1001;
constexpr int kAnswerSize = 8; // a status frame, or an eight-relay reply
constexpr wchar_t kOnCaption[] = L"Relay-1 On";
constexpr wchar_t kOffCaption[] = L"Relay-1 Off";

struct Client {
    SOCKET socket = INVALID_SOCKET;
    bool board16 = true;
};

std::string FrameFor(bool board16, bool on) {
    if (!board16)
        return {'\xFD', '\x02', '\x20', '\x01', on ? '\x01' : '\x00', '\x5D'};
    std::string frame = {'\x58', '\x01', on ? '\x12' : '\x11', '\x00', '\x00', '\x00', '\x01'};
    uint8_t sum = 0;
    for (char byte : frame)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(byte));
    frame += static_cast<char>(sum);
    return frame;
}

bool ReceiveAll(SOCKET socket, char* buffer, int size) {
    for (int got = 0; got < size;) {
        const int now = recv(socket, buffer + got, size - got, 0);
        if (now <= 0)
            return false;
        got += now;
    }
    return true;
}

void OnClick(const Client& client, HWND button) {
    wchar_t caption[32] = {};
    GetWindowTextW(button, caption, 32);
    const bool showsOn = std::wstring(caption) == kOnCaption;
    const std::string frame = FrameFor(client.board16, !showsOn);
    char answer[kAnswerSize] = {};
    if (send(client.socket, frame.data(), static_cast<int>(frame.size()), 0) !=
            static_cast<int>(frame.size()) ||
        !ReceiveAll(client.socket, answer, kAnswerSize)) {
        PostQuitMessage(1);
        return;
    }
    const bool on = client.board16 ? (answer[6] & 1) != 0 : answer[2] != 0;
    SetWindowTextW(button, on ? kOnCaption : kOffCaption);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    const auto* client = reinterpret_cast<const Client*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kButton && HIWORD(wParam) == BN_CLICKED && client != nullptr) {
            OnClick(*client, reinterpret_cast<HWND>(lParam));
            return 0;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool Connect(Client& client) {
    client.socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (client.socket == INVALID_SOCKET)
        return false;
    sockaddr_in board{};
    board.sin_family = AF_INET;
    board.sin_port = htons(client.board16 ? 3000 : 30000);
    board.sin_addr.s_addr = inet_addr("192.168.1.4");
    return connect(client.socket, reinterpret_cast<const sockaddr*>(&board), sizeof board) == 0;
}

int Run(HINSTANCE instance, Client& client) {
    if (!Connect(client))
        return 1;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"VelkorBenchClient";
    if (!RegisterClassW(&windowClass))
        return 1;
    const std::wstring title =
        client.board16 ? L"Velkor bench client 16" : L"Velkor bench client 8";
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, title.c_str(),
                                        WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320, 120,
                                        nullptr, nullptr, instance, &client);
    if (window == nullptr ||
        !CreateWindowExW(0, L"BUTTON", client.board16 ? kOnCaption : kOffCaption,
                         WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 150, 30, window,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButton)), instance, nullptr))
        return 1;
    // Shown once whole: whoever finds the window finds its button.
    ShowWindow(window, SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    Client client;
    client.board16 = std::wstring(commandLine) != L"8";
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 1;
    const int status = Run(instance, client);
    if (client.socket != INVALID_SOCKET)
        closesocket(client.socket);
    WSACleanup();
    return status;
}
