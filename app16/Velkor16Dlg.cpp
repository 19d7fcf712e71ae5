/*
 * Joins the sixteen-relay window to its asynchronous socket. Clicks flow one way: a handler passes
 * its button's caption and the socket's connected flag to a panel rule, and Apply carries out the
 * ClickOutcome that comes back. Reports flow the other way, by SendMessage from the socket's
 * OnConnect and OnReceive, and are handled before those calls return. m_pSocket is created in
 * OnInitDialog, which must run before any click or report handler.
 */
#include "app16/Velkor16Dlg.h"

#include "app16/Velkor16.h"
#include "core16/PanelRules.h"
#include "res16/resource.h"
#include "shell/AboutBox.h"
#include "shell/WindowIcon.h"

namespace {

// The success value of both WM_RELAY_CONNECT and WM_RELAY_STATUS; any other value, (WPARAM)-1
// included, takes the failure branch.
constexpr WPARAM kReportOk = 1;

// The window's boxes have no owner, so they stay up whatever happens to the window meanwhile.
void ShowMessage(const wchar_t* text) {
    ::MessageBoxW(nullptr, text, L"Message", MB_OK | MB_SYSTEMMODAL);
}

// Relay 1 maps to IDC_RELAY1 and relay 16 to IDC_RELAY1 + 15, so the sixteen relay button ids must
// be consecutive in the resources.
int RelayButtonId(int relay) {
    return IDC_RELAY1 + relay - 1;
}

} // namespace

CVelkor16Dlg::CVelkor16Dlg(CWnd* pParent)
    : CDialogEx(IDD_VELKOR16_DIALOG, pParent), m_hIcon(AfxGetApp()->LoadIcon(IDI_WINDOW_ICON)) {}

CVelkor16Dlg::~CVelkor16Dlg() = default;

void CVelkor16Dlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
}

BEGIN_MESSAGE_MAP(CVelkor16Dlg, CDialogEx)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_MESSAGE(WM_RELAY_CONNECT, &CVelkor16Dlg::OnRelayConnect)
ON_MESSAGE(WM_RELAY_STATUS, &CVelkor16Dlg::OnRelayStatus)
ON_BN_CLICKED(IDC_BTN_CONNECT, &CVelkor16Dlg::OnBnClickedConnect)
ON_BN_CLICKED(IDC_RELAY1, &CVelkor16Dlg::OnBnClickedRelay1)
ON_BN_CLICKED(IDC_RELAY2, &CVelkor16Dlg::OnBnClickedRelay2)
ON_BN_CLICKED(IDC_RELAY3, &CVelkor16Dlg::OnBnClickedRelay3)
ON_BN_CLICKED(IDC_RELAY4, &CVelkor16Dlg::OnBnClickedRelay4)
ON_BN_CLICKED(IDC_RELAY5, &CVelkor16Dlg::OnBnClickedRelay5)
ON_BN_CLICKED(IDC_RELAY6, &CVelkor16Dlg::OnBnClickedRelay6)
ON_BN_CLICKED(IDC_RELAY7, &CVelkor16Dlg::OnBnClickedRelay7)
ON_BN_CLICKED(IDC_RELAY8, &CVelkor16Dlg::OnBnClickedRelay8)
ON_BN_CLICKED(IDC_RELAY9, &CVelkor16Dlg::OnBnClickedRelay9)
ON_BN_CLICKED(IDC_RELAY10, &CVelkor16Dlg::OnBnClickedRelay10)
ON_BN_CLICKED(IDC_RELAY11, &CVelkor16Dlg::OnBnClickedRelay11)
ON_BN_CLICKED(IDC_RELAY12, &CVelkor16Dlg::OnBnClickedRelay12)
ON_BN_CLICKED(IDC_RELAY13, &CVelkor16Dlg::OnBnClickedRelay13)
ON_BN_CLICKED(IDC_RELAY14, &CVelkor16Dlg::OnBnClickedRelay14)
ON_BN_CLICKED(IDC_RELAY15, &CVelkor16Dlg::OnBnClickedRelay15)
ON_BN_CLICKED(IDC_RELAY16, &CVelkor16Dlg::OnBnClickedRelay16)
ON_BN_CLICKED(IDC_RELAY_ALL, &CVelkor16Dlg::OnBnClickedRelayAll)
ON_BN_CLICKED(IDC_BTN_REFRESH, &CVelkor16Dlg::OnBnClickedRefresh)
END_MESSAGE_MAP()

BOOL CVelkor16Dlg::OnInitDialog() {
    CDialogEx::OnInitDialog();

    shell::AppendAboutMenuItem(*this);
    shell::InstallWindowIcon(*this, m_hIcon);

    // Starts as a taskbar button although the frame has no minimise box; the user restores it.
    ShowWindow(SW_MINIMIZE);

    // Made once here and never replaced; every handler below dereferences it, and each later
    // connection reuses this object.
    m_pSocket = std::make_unique<VelkorClientSocket>();

    // The address and port boxes only display the fixed values: Connect uses g_strBoardAddress and
    // BOARD_PORT, never what these boxes hold.
    GetDlgItem(IDC_EDIT_PORT)->SetWindowText(std::to_wstring(BOARD_PORT));
    GetDlgItem(IDC_EDIT_IP)->SetWindowText(g_strBoardAddress);
    return TRUE;
}

void CVelkor16Dlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if (!shell::RunAboutForSysCommand(nID)) {
        CDialogEx::OnSysCommand(nID, lParam);
    }
}

void CVelkor16Dlg::OnPaint() {
    if (!shell::PaintMinimisedIcon(*this, m_hIcon)) {
        CDialogEx::OnPaint();
    }
}

HCURSOR CVelkor16Dlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

LRESULT CVelkor16Dlg::OnRelayConnect(WPARAM wParam, LPARAM) {
    // On success the button becomes Close; on failure it stays Connect, and the socket is already
    // idle, so the next click starts a fresh attempt.
    if (wParam == kReportOk) {
        GetDlgItem(IDC_BTN_CONNECT)->SetWindowText(L"Close");
        ShowMessage(L"Connet sucessful.");
    } else {
        ShowMessage(L"Connet fail");
    }
    return 1;
}

LRESULT CVelkor16Dlg::OnRelayStatus(WPARAM wParam, LPARAM lParam) {
    // (WPARAM)-1 reports a lost connection: the captions, Close included, stay as they are.
    const auto* status = reinterpret_cast<const RelayStatus*>(lParam);
    if (wParam != kReportOk || status == nullptr) {
        return 1;
    }
    // The status lives in the socket's OnReceive frame only for this call, so it is turned into
    // captions here and never kept; an empty result leaves every caption as it was.
    const std::optional<PanelCaptions> captions = CaptionsForStatus(*status);
    if (captions) {
        // Caption entries 0 to 15 go to relays 1 to 16 and entry 16 to All, so PanelCaptions needs
        // at least seventeen entries.
        for (int relay = 1; relay <= 16; ++relay) {
            SetCaption(RelayButtonId(relay), (*captions)[relay - 1]);
        }
        SetCaption(IDC_RELAY_ALL, (*captions)[16]);
    }
    return 1;
}

void CVelkor16Dlg::OnBnClickedConnect() {
    if (CaptionOf(IDC_BTN_CONNECT) == L"Connect") {
        // The caption turns to "Close" only when the connection is reported up.
        if (!m_pSocket->m_bConnecting && !m_pSocket->m_bConnected) {
            // The flags are checked here as well as in StartConnect, so a click during a pending
            // attempt is dropped without a message.
            m_pSocket->StartConnect(g_strBoardAddress.c_str(), BOARD_PORT);
        }
        return;
    }
    // "Close", also after a loss, when the socket is already idle.
    m_pSocket->CloseConnection();
    GetDlgItem(IDC_BTN_CONNECT)->SetWindowText(L"Connect");
}

void CVelkor16Dlg::OnBnClickedRelay1() {
    ClickRelay(1);
}
void CVelkor16Dlg::OnBnClickedRelay2() {
    ClickRelay(2);
}
void CVelkor16Dlg::OnBnClickedRelay3() {
    ClickRelay(3);
}
void CVelkor16Dlg::OnBnClickedRelay4() {
    ClickRelay(4);
}
void CVelkor16Dlg::OnBnClickedRelay5() {
    ClickRelay(5);
}
void CVelkor16Dlg::OnBnClickedRelay6() {
    ClickRelay(6);
}
void CVelkor16Dlg::OnBnClickedRelay7() {
    ClickRelay(7);
}
void CVelkor16Dlg::OnBnClickedRelay8() {
    ClickRelay(8);
}
void CVelkor16Dlg::OnBnClickedRelay9() {
    ClickRelay(9);
}
void CVelkor16Dlg::OnBnClickedRelay10() {
    ClickRelay(10);
}
void CVelkor16Dlg::OnBnClickedRelay11() {
    ClickRelay(11);
}
void CVelkor16Dlg::OnBnClickedRelay12() {
    ClickRelay(12);
}
void CVelkor16Dlg::OnBnClickedRelay13() {
    ClickRelay(13);
}
void CVelkor16Dlg::OnBnClickedRelay14() {
    ClickRelay(14);
}
void CVelkor16Dlg::OnBnClickedRelay15() {
    ClickRelay(15);
}
void CVelkor16Dlg::OnBnClickedRelay16() {
    ClickRelay(16);
}

void CVelkor16Dlg::OnBnClickedRelayAll() {
    // The All rule decides from All's own caption and the connected flag; the sixteen relay
    // captions are not consulted.
    Apply(AllButtonRule(CaptionOf(IDC_RELAY_ALL), m_pSocket->m_bConnected));
}

void CVelkor16Dlg::OnBnClickedRefresh() {
    Apply(RefreshButtonRule(m_pSocket->m_bConnected));
}

void CVelkor16Dlg::ClickRelay(int relay) {
    // The rule receives the relay number, that button's present caption and the connected flag;
    // carrying out its outcome is left to Apply.
    Apply(RelayButtonRule(relay, CaptionOf(RelayButtonId(relay)), m_pSocket->m_bConnected));
}

void CVelkor16Dlg::Apply(const ClickOutcome& outcome) {
    // Each ClickOutcome kind is handled here and nowhere else; a frame is sent as it stands, its
    // length narrowed to int for Send.
    switch (outcome.kind) {
    case ClickOutcome::SendFrame:
        // Not examined: the captions follow the board's next status frame, whatever happens here.
        m_pSocket->Send(outcome.frame.data(), static_cast<int>(outcome.frame.size()), 0);
        break;
    case ClickOutcome::ShowSendFail:
        ShowMessage(L"Send fail");
        break;
    case ClickOutcome::DoNothing:
        break;
    }
}

// A button already showing the caption is left alone: rewriting it would only repaint it, and
// under a fast stream of status frames those repaints are what holds the window back.
void CVelkor16Dlg::SetCaption(int nID, const std::wstring& caption) {
    if (CaptionOf(nID) != caption) {
        GetDlgItem(nID)->SetWindowText(caption);
    }
}

// Queries the control on each call, so clicks decide from what the button shows at that moment.
std::wstring CVelkor16Dlg::CaptionOf(int nID) const {
    std::wstring caption;
    GetDlgItem(nID)->GetWindowText(caption);
    return caption;
}
