#pragma once

#include "platform/Win32.h"

#include <ws2tcpip.h>

// Starts Winsock 2.2 on the calling thread, once; the matching WSACleanup runs when the thread
// ends. Returns nonzero on success.
BOOL AfxSocketInit();

// All six notifications: read, write, out-of-band data, accept, connect, close (63).
constexpr long kAllSocketEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

// Non-blocking socket whose Winsock events arrive as messages on the thread that called Create and
// are dispatched there to the On... handlers. Each open socket has its own message-only window, so
// events queued for a socket that has since been closed die with that window.
// Winsock posts no read event for the end of a stream, only the close event. After OnClose, the
// end of the stream is therefore delivered as read events too: one, and another after each
// Receive that still returned bytes, so a reader gets the last bytes and then the 0 (or the
// error) that tells it the connection is gone.
// Create, Close and destruction belong on the thread that called Create.
class CAsyncSocket {
public:
    CAsyncSocket() = default;
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Any local port and address unless given; FALSE (WSAEINVAL) if the object already holds one.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = kAllSocketEvents,
                const wchar_t* lpszSocketAddress = nullptr);
    // Numeric IPv4 or host name. FALSE with WSAEWOULDBLOCK is the normal start of a connect whose
    // result arrives through OnConnect.
    BOOL Connect(const wchar_t* lpszHostAddress, UINT nHostPort);
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    // Stops the events, then closes the socket; nothing happens when none is open.
    void Close();

    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnOutOfBandData(int nErrorCode);
    virtual void OnAccept(int nErrorCode);
    virtual void OnConnect(int nErrorCode);
    virtual void OnClose(int nErrorCode);

private:
    static LRESULT CALLBACK NotifyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void DispatchEvent(SOCKET socket, WORD event, int nErrorCode);
    void PostEndOfStreamRead(int nErrorCode);

    SOCKET m_hSocket = INVALID_SOCKET;
    HWND m_hNotifyWnd = nullptr;
    bool m_bPeerClosed = false; // the close event has come; reads now drain the stream
};

// Blocking socket. It may be created and connected on one thread and used on another afterwards.
class CSocket {
public:
    CSocket() = default;
    ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // lEvent is accepted for the common signature; a blocking socket registers no notifications.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = kAllSocketEvents,
                const wchar_t* lpszSocketAddress = nullptr);
    // Blocks until the connection is made or has failed.
    BOOL Connect(const wchar_t* lpszHostAddress, UINT nHostPort);
    // Blocks until every byte is handed over; returns nBufLen, or SOCKET_ERROR.
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    // Blocks until at least one byte is there; 0 when the peer has closed, SOCKET_ERROR on failure
    // or (WSAETIMEDOUT) when the receive time-out expires, which leaves the connection usable.
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    // INFINITE (the default) waits for as long as the connection stays open.
    void SetReceiveTimeout(DWORD milliseconds) { m_receiveTimeoutMs = milliseconds; }
    void Close();

private:
    SOCKET m_hSocket = INVALID_SOCKET;
    DWORD m_receiveTimeoutMs = INFINITE;
};
