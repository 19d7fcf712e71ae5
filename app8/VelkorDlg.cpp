/*
 * Runs the eight-relay panel, whose connection is made off the window's thread and whose commands
 * run on it. OnBnClickedConnect starts ConnectThreadProc with the window's handle; the worker
 * answers with WM_RELAY_CONNECT, and OnRelayConnect takes over the socket. A relay or All click
 * turns that button's caption into a value through the panel rules, and SendRelayCommand exchanges
 * one frame with the board and writes back the captions the reply changes.
 */
#include "app8/VelkorDlg.h"

#include "core8/PanelRules8.h"
#include "core8/RelayExchange.h"
#include "platform/App.h"
#include "resource.h"
#include "shell/WindowIcon.h"

#include <process.h>

namespace {

// The board's fixed address; the window shows it and the worker connects to it.
constexpr const wchar_t* kBoardAddress = L"192.168.1.4";
// The text shown in the port box and the number the worker connects with are separate, so a change
// must touch both.
constexpr const wchar_t* kBoardPortText = L"30000";
constexpr UINT kBoardPort = 30000;

constexpr WPARAM kConnectFailed = static_cast<WPARAM>(-1);

void ShowMessage(const wchar_t* text) {
    ::MessageBoxW(nullptr, text, L"Message", MB_OK | MB_SYSTEMMODAL);
}

// Button number 1..8 of the panel rules is relay N's button; ALL_BUTTON is All.
int ButtonId(int button) {
    // Button 3 gives IDC_RELAY1 + 2, so the eight relay button ids must be consecutive.
    return button == ALL_BUTTON ? IDC_RELAY_ALL : IDC_RELAY1 + button - 1;
}

// The worker's whole job, in its own frame so that every object here is gone before _endthread,
// which does not unwind the stack.
void ConnectAndReport(HWND hWnd) {
    AfxSocketInit(); // a failed start makes Create fail, which reports the attempt as failed
    auto socket = std::make_unique<CSocket>();
    // Create and Connect are blocking CSocket calls, so the wait for the board happens on this
    // worker, not on the window's thread.
    if (socket->Create() && socket->Connect(kBoardAddress, kBoardPort)) {
        // A window that handled the report owns the socket (it answers 1); a window that is gone
        // answers 0, and the socket is freed here.
        if (::SendMessageW(hWnd, WM_RELAY_CONNECT, 1, reinterpret_cast<LPARAM>(socket.get())) ==
            1) {
            // Released only after the window answered 1, so exactly one owner deletes the socket.
            socket.release();
        }
        return;
    }
    socket.reset();
    ::SendMessageW(hWnd, WM_RELAY_CONNECT, kConnectFailed, 0);
}

} // namespace

BEGIN_MESSAGE_MAP(CVelkorDlg, CDialogEx)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_RELAY_CONNECT, &CVelkorDlg::OnRelayConnect)
ON_BN_CLICKED(IDC_BTN_CONNECT, &CVelkorDlg::OnBnClickedConnect)
ON_BN_CLICKED(IDC_RELAY1, &CVelkorDlg::OnBnClickedRelay1)
ON_BN_CLICKED(IDC_RELAY2, &CVelkorDlg::OnBnClickedRelay2)
ON_BN_CLICKED(IDC_RELAY3, &CVelkorDlg::OnBnClickedRelay3)
ON_BN_CLICKED(IDC_RELAY4, &CVelkorDlg::OnBnClickedRelay4)
ON_BN_CLICKED(IDC_RELAY5, &CVelkorDlg::OnBnClickedRelay5)
ON_BN_CLICKED(IDC_RELAY6, &CVelkorDlg::OnBnClickedRelay6)
ON_BN_CLICKED(IDC_RELAY7, &CVelkorDlg::OnBnClickedRelay7)
ON_BN_CLICKED(IDC_RELAY8, &CVelkorDlg::OnBnClickedRelay8)
ON_BN_CLICKED(IDC_RELAY_ALL, &CVelkorDlg::OnBnClickedRelayAll)
END_MESSAGE_MAP()

CVelkorDlg::CVelkorDlg(CWnd* pParent)
    : CDialogEx(IDD_VELKOR_DIALOG, pParent), m_hIcon(AfxGetApp()->LoadIcon(IDI_WINDOW_ICON)) {}

CVelkorDlg::~CVelkorDlg() = default;

BOOL CVelkorDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    shell::InstallWindowIcon(*this, m_hIcon);

    m_bConnected = false;
    m_bConnecting = false;
    GetDlgItem(IDC_EDIT_IP)->SetWindowText(kBoardAddress);
    GetDlgItem(IDC_EDIT_PORT)->SetWindowText(kBoardPortText);
    return TRUE;
}

void CVelkorDlg::OnPaint() {
    if (shell::PaintMinimisedIcon(*this, m_hIcon)) {
        return;
    }
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.FillSolidRect(&rect, RGB(255, 255, 255));
    CDialogEx::OnPaint();
}

HCURSOR CVelkorDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

HBRUSH CVelkorDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    return CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CVelkorDlg::OnBnClickedConnect() {
    // Ignored while a worker runs or a socket is held, so at most one worker and one connection
    // exist at a time.
    if (m_bConnecting || m_bConnected) {
        return;
    }
    // The worker gets only the window handle; if the thread cannot start, the flag stays clear and
    // nothing is shown, so another click retries.
    if (_beginthread(&CVelkorDlg::ConnectThreadProc, 0, GetSafeHwnd()) !=
        static_cast<uintptr_t>(-1)) {
        m_bConnecting = true;
    }
}

void __cdecl CVelkorDlg::ConnectThreadProc(void* pParam) {
    ConnectAndReport(static_cast<HWND>(pParam));
    _endthread();
}

LRESULT CVelkorDlg::OnRelayConnect(WPARAM wParam, LPARAM lParam) {
    m_bConnecting = false;
    const wchar_t* text = L"Connet fail";
    if (wParam != kConnectFailed) {
        // The window now owns the socket; a success report with lParam 0 leaves m_pSocket empty,
        // which SendRelayCommand then treats as no connection.
        m_pSocket.reset(reinterpret_cast<CSocket*>(lParam));
        if (m_pSocket) {
            m_pSocket->SetReceiveTimeout(kReplyTimeoutMs);
        }
        m_bConnected = true;
        text = L"Connet sucessful.";
    }
    ShowMessage(text);
    // Must stay 1: the worker frees the socket on any other answer, while m_pSocket already holds
    // it.
    return 1;
}

void CVelkorDlg::OnBnClickedRelay1() {
    ClickRelay(1);
}

void CVelkorDlg::OnBnClickedRelay2() {
    ClickRelay(2);
}

void CVelkorDlg::OnBnClickedRelay3() {
    ClickRelay(3);
}

void CVelkorDlg::OnBnClickedRelay4() {
    ClickRelay(4);
}

void CVelkorDlg::OnBnClickedRelay5() {
    ClickRelay(5);
}

void CVelkorDlg::OnBnClickedRelay6() {
    ClickRelay(6);
}

void CVelkorDlg::OnBnClickedRelay7() {
    ClickRelay(7);
}

void CVelkorDlg::OnBnClickedRelay8() {
    ClickRelay(8);
}

void CVelkorDlg::OnBnClickedRelayAll() {
    std::wstring caption;
    GetDlgItem(IDC_RELAY_ALL)->GetWindowText(caption);
    SendRelayCommand(RELAY_CODE_ALL, ValueForAllClick(caption));
}

void CVelkorDlg::ClickRelay(int n) {
    std::wstring caption;
    GetDlgItem(ButtonId(n))->GetWindowText(caption);
    // The relay number is sent as its own relay code: relay 5 goes out as code 5.
    SendRelayCommand(static_cast<uint8_t>(n), ValueForRelayClick(n, caption));
}

void CVelkorDlg::SendRelayCommand(uint8_t relayCode, uint8_t value) {
    if (!m_bConnected || !m_pSocket) {
        ShowMessage(L"No connection.");
        return;
    }
    // Blocks this thread until the board answers, the connection ends or the reply time-out.
    const std::optional<RelayReply> reply = ExchangeRelayFrame(*m_pSocket, relayCode, value);
    // With no reply the captions stay as they were and no message is shown.
    if (!reply) {
        return;
    }
    ButtonCaptions captions;
    // The present captions of all nine buttons go to ApplyReply, which returns only the captions
    // to write, each tagged with a button number that ButtonId maps back to a control.
    for (int n = 1; n <= 8; ++n) {
        GetDlgItem(ButtonId(n))->GetWindowText(captions.relay[n - 1]);
    }
    GetDlgItem(IDC_RELAY_ALL)->GetWindowText(captions.all);
    for (const CaptionSetting& setting : ApplyReply(captions, *reply)) {
        GetDlgItem(ButtonId(setting.button))->SetWindowText(setting.text);
    }
}
