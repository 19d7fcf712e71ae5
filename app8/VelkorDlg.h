#pragma once

#include "platform/Dialog.h"
#include "platform/Socket.h"

#include <cstdint>
#include <memory>

// Sent by the connection worker: wParam 1 with the connected CSocket* in lParam (ownership passes
// to the window), or wParam -1 with lParam 0 when the connection could not be made.
constexpr UINT WM_RELAY_CONNECT = WM_USER + 1;

// A reply that has not come after this long ends the exchange as a lost connection does, so a
// silent board cannot freeze the window for good.
constexpr DWORD kReplyTimeoutMs = 5000;

// The one window of Velkor: the board's address and port, Connect, eight relay buttons and All.
// Connect starts a worker that hands over a connected blocking socket; every click then runs one
// command/reply exchange on this thread and writes the reply into the button captions, which are
// the panel's only state.
class CVelkorDlg : public CDialogEx {
public:
    explicit CVelkorDlg(CWnd* pParent = nullptr);
    ~CVelkorDlg() override;

protected:
    BOOL OnInitDialog() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT OnRelayConnect(WPARAM wParam, LPARAM lParam);
    afx_msg void OnBnClickedConnect();
    afx_msg void OnBnClickedRelay1();
    afx_msg void OnBnClickedRelay2();
    afx_msg void OnBnClickedRelay3();
    afx_msg void OnBnClickedRelay4();
    afx_msg void OnBnClickedRelay5();
    afx_msg void OnBnClickedRelay6();
    afx_msg void OnBnClickedRelay7();
    afx_msg void OnBnClickedRelay8();
    afx_msg void OnBnClickedRelayAll();

    DECLARE_MESSAGE_MAP()

private:
    static void __cdecl ConnectThreadProc(void* pParam);

    void ClickRelay(int n);
    void SendRelayCommand(uint8_t relayCode, uint8_t value);

    HICON m_hIcon;
    bool m_bConnected = false;
    bool m_bConnecting = false;
    std::unique_ptr<CSocket> m_pSocket; // set once connected; closed when the window goes
};
