#pragma once

#include "app16/RelayMessages.h"
#include "platform/Socket.h"

// The connection to the sixteen-relay board. It reports connect results, decoded replies and lost
// connections to the application's main window; the window starts and ends connections through it
// and sends its frames with Send. One object serves every connection of the window's life.
class VelkorClientSocket : public CAsyncSocket {
public:
    VelkorClientSocket() = default;
    ~VelkorClientSocket() override = default;

    // Starts an asynchronous connect; its result arrives as m_nConnectMsg. Does nothing unless
    // idle. A Create or Connect that fails at once closes the socket, reports (WPARAM)-1 and
    // returns to idle, so the next attempt starts clean.
    void StartConnect(const wchar_t* address, UINT port);
    // Closes a connected socket and returns to idle; does nothing otherwise.
    void CloseConnection();

    void OnReceive(int nErrorCode) override;
    void OnConnect(int nErrorCode) override;

    // Read by the window. Never both true.
    UINT m_nConnectMsg = 0;
    UINT m_nStatusMsg = 0;
    bool m_bConnected = false;
    bool m_bConnecting = false;

private:
    void BecomeIdleAndClose();
    // SendMessage to the main window of this moment; nothing when there is none.
    void NotifyMainWindow(UINT message, WPARAM wParam, LPARAM lParam);
};
