#pragma once

#include "app16/VelkorClientSocket.h"
#include "platform/Dialog.h"

#include <memory>
#include <string>

struct ClickOutcome;

// The one window of Velkor16: the board's address and port, Connect/Close, Refresh, sixteen relay
// buttons and All. The button captions are the window's only state: clicks read them, and only the
// board's status frames change them.
class CVelkor16Dlg : public CDialogEx {
public:
    explicit CVelkor16Dlg(CWnd* pParent = nullptr);
    ~CVelkor16Dlg() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg LRESULT OnRelayConnect(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRelayStatus(WPARAM wParam, LPARAM lParam);
    afx_msg void OnBnClickedConnect();
    afx_msg void OnBnClickedRelay1();
    afx_msg void OnBnClickedRelay2();
    afx_msg void OnBnClickedRelay3();
    afx_msg void OnBnClickedRelay4();
    afx_msg void OnBnClickedRelay5();
    afx_msg void OnBnClickedRelay6();
    afx_msg void OnBnClickedRelay7();
    afx_msg void OnBnClickedRelay8();
    afx_msg void OnBnClickedRelay9();
    afx_msg void OnBnClickedRelay10();
    afx_msg void OnBnClickedRelay11();
    afx_msg void OnBnClickedRelay12();
    afx_msg void OnBnClickedRelay13();
    afx_msg void OnBnClickedRelay14();
    afx_msg void OnBnClickedRelay15();
    afx_msg void OnBnClickedRelay16();
    afx_msg void OnBnClickedRelayAll();
    afx_msg void OnBnClickedRefresh();

    DECLARE_MESSAGE_MAP()

private:
    void ClickRelay(int relay);
    // Sends the frame of SendFrame; ShowSendFail shows "Send fail"; DoNothing does nothing.
    void Apply(const ClickOutcome& outcome);
    std::wstring CaptionOf(int nID) const;
    void SetCaption(int nID, const std::wstring& caption);

    HICON m_hIcon;
    std::unique_ptr<VelkorClientSocket> m_pSocket;
};
