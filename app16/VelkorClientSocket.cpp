#include "app16/VelkorClientSocket.h"

#include "core16/RelayFrames.h"
#include "platform/App.h"
#include "platform/Window.h"

#include <cstdint>

namespace {

constexpr int kReadBufferSize = 1024;
constexpr WPARAM kSuccess = 1;
constexpr WPARAM kFailure = static_cast<WPARAM>(-1);

} // namespace

void VelkorClientSocket::StartConnect(const wchar_t* address, UINT port) {
    if (m_bConnecting || m_bConnected) {
        return;
    }
    m_bConnecting = true;
    // Set before anything can fail: the failure report below uses them.
    m_nConnectMsg = WM_RELAY_CONNECT;
    m_nStatusMsg = WM_RELAY_STATUS;
    const bool started = Create(0, SOCK_STREAM, kAllSocketEvents, nullptr) &&
                         (Connect(address, port) || WSAGetLastError() == WSAEWOULDBLOCK);
    if (!started) {
        BecomeIdleAndClose();
        NotifyMainWindow(m_nConnectMsg, kFailure, 0);
    }
}

void VelkorClientSocket::CloseConnection() {
    if (m_bConnected) {
        BecomeIdleAndClose();
    }
}

void VelkorClientSocket::OnConnect(int nErrorCode) {
    m_bConnecting = false;
    if (nErrorCode == 0) {
        m_bConnected = true;
        NotifyMainWindow(m_nConnectMsg, kSuccess, 0);
    } else {
        // Idle before the report, so that the window may start a new attempt while handling it.
        BecomeIdleAndClose();
        NotifyMainWindow(m_nConnectMsg, kFailure, 0);
    }
    CAsyncSocket::OnConnect(nErrorCode);
}

void VelkorClientSocket::OnReceive(int nErrorCode) {
    if (nErrorCode != 0) {
        BecomeIdleAndClose();
        NotifyMainWindow(m_nStatusMsg, kFailure, 0);
    } else {
        uint8_t buffer[kReadBufferSize];
        const int received = Receive(buffer, kReadBufferSize, 0);
        if (received > 0) {
            // Of several whole status frames in one read, the newest tells the board's state.
            const auto length = static_cast<size_t>(received);
            const size_t offset = LatestStatusOffset(buffer, length);
            // The first piece of a status frame split over reads is not shown: its missing
            // relay states would read as off.
            if (!IsPartialStatusFrame(buffer + offset, length - offset)) {
                RelayStatus status = DecodeReply(buffer + offset, length - offset);
                NotifyMainWindow(m_nStatusMsg, kSuccess, reinterpret_cast<LPARAM>(&status));
            }
        } else if (received == 0 || WSAGetLastError() != WSAEWOULDBLOCK) {
            BecomeIdleAndClose();
            NotifyMainWindow(m_nStatusMsg, kFailure, 0);
        }
        // WSAEWOULDBLOCK: the bytes were taken by an earlier read; the connection is as it was.
    }
    CAsyncSocket::OnReceive(nErrorCode);
}

void VelkorClientSocket::BecomeIdleAndClose() {
    m_bConnected = false;
    m_bConnecting = false;
    Close();
}

void VelkorClientSocket::NotifyMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* mainWindow = AfxGetMainWnd();
    const HWND handle = mainWindow != nullptr ? mainWindow->GetSafeHwnd() : nullptr;
    if (handle != nullptr) {
        SendMessageW(handle, message, wParam, lParam);
    }
}
