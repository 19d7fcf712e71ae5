/*
 * Delivers Winsock events for a non-blocking socket as window messages. Create opens the socket
 * and makes a message-only window that carries the object's pointer, then has WSAAsyncSelect post
 * kSocketEventMessage to that window. NotifyWindowProc hands each such message to DispatchEvent,
 * which checks that the socket is still this object's and calls the matching virtual handler.
 * After the close event, PostEndOfStreamRead and Receive keep posting read events until the stream
 * is drained. Close clears the handle and the flag before it stops events and destroys the window.
 */
#include "platform/Socket.h"
#include "platform/SocketCommon.h"

namespace {

constexpr UINT kSocketEventMessage = WM_USER + 1;
constexpr wchar_t kNotifyWindowClass[] = L"VelkorSocketNotify";

HINSTANCE ModuleInstance() {
    return GetModuleHandleW(nullptr);
}

bool RegisterNotifyWindowClass(WNDPROC windowProc) {
    // The lambda runs once per process, on the first call, and its result is returned on every
    // later call; a class already registered under the same name also counts as success.
    static const bool registered = [windowProc] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = ModuleInstance();
        windowClass.lpszClassName = kNotifyWindowClass;
        return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

} // namespace

CAsyncSocket::~CAsyncSocket() {
    Close();
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent,
                          const wchar_t* lpszSocketAddress) {
    if (m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    if (!RegisterNotifyWindowClass(&CAsyncSocket::NotifyWindowProc)) {
        WSASetLastError(WSAENOBUFS);
        return FALSE;
    }
    const SOCKET socket = socket_common::OpenSocket(nSocketType, nSocketPort, lpszSocketAddress);
    if (socket == INVALID_SOCKET) {
        return FALSE;
    }
    // HWND_MESSAGE makes a message-only window. The object's pointer goes in as the create
    // parameter, which WM_NCCREATE then stores in the window's user data.
    const HWND window = CreateWindowExW(0, kNotifyWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, ModuleInstance(), this);
    if (window == nullptr) {
        closesocket(socket);
        WSASetLastError(WSAENOBUFS);
        return FALSE;
    }
    // Both handles are stored before WSAAsyncSelect, so that if it fails, Close can close the
    // socket and destroy the window together.
    m_hSocket = socket;
    m_hNotifyWnd = window;
    m_bPeerClosed = false;
    // Also makes the socket non-blocking.
    if (WSAAsyncSelect(socket, window, kSocketEventMessage, lEvent) != 0) {
        // The error is saved first because Close makes calls that can overwrite it.
        const int error = WSAGetLastError();
        Close();
        WSASetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocket::Connect(const wchar_t* lpszHostAddress, UINT nHostPort) {
    return socket_common::ConnectTo(m_hSocket, lpszHostAddress, nHostPort) == 0;
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
    return send(m_hSocket, static_cast<const char*>(lpBuf), nBufLen, nFlags);
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
    const int received = recv(m_hSocket, static_cast<char*>(lpBuf), nBufLen, nFlags);
    // Once the peer has closed, each read that still got bytes posts one more read event. With
    // 3000 bytes left and 1000-byte reads, the reader runs four times and the fourth read returns
    // 0.
    if (m_bPeerClosed && received > 0) {
        PostEndOfStreamRead(0);
    }
    return received;
}

void CAsyncSocket::Close() {
    if (m_hSocket == INVALID_SOCKET) {
        return;
    }
    // The handle is cleared first, so DispatchEvent ignores any event for the old socket from here
    // on.
    const SOCKET socket = m_hSocket;
    m_hSocket = INVALID_SOCKET;
    m_bPeerClosed = false;
    // Notifications are switched off before closesocket, so no new events are posted for the
    // socket being closed.
    WSAAsyncSelect(socket, m_hNotifyWnd, 0, 0);
    closesocket(socket);
    // Events already queued for this socket go with its window. Closing from inside one of its own
    // handlers is fine: the window procedure touches nothing of the window after dispatching.
    DestroyWindow(m_hNotifyWnd);
    m_hNotifyWnd = nullptr;
}

void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}

LRESULT CALLBACK CAsyncSocket::NotifyWindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The object pointer passed to CreateWindowExW arrives here and is kept in the window's
        // user data for the socket messages that follow.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        break;
    }
    case WM_NCDESTROY:
        // With the user data cleared, any message after destruction finds no owner and is dropped.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case kSocketEventMessage:
        if (auto* owner = reinterpret_cast<CAsyncSocket*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
            owner->DispatchEvent(static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam),
                                 WSAGETSELECTERROR(lParam));
        }
        // Socket messages are consumed here and never reach DefWindowProcW.
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CAsyncSocket::DispatchEvent(SOCKET socket, WORD event, int nErrorCode) {
    // A queued event may name a socket this object no longer holds; comparing it with m_hSocket
    // drops such events.
    if (socket == INVALID_SOCKET || socket != m_hSocket) {
        return; // an event of a socket this object has closed since
    }
    switch (event) {
    case FD_READ:
        OnReceive(nErrorCode);
        break;
    case FD_WRITE:
        OnSend(nErrorCode);
        break;
    case FD_OOB:
        OnOutOfBandData(nErrorCode);
        break;
    case FD_ACCEPT:
        OnAccept(nErrorCode);
        break;
    case FD_CONNECT:
        OnConnect(nErrorCode);
        break;
    case FD_CLOSE:
        OnClose(nErrorCode);
        // OnClose may itself call Close, which resets m_hSocket; in that case no drain read is
        // posted.
        if (socket == m_hSocket) {
            m_bPeerClosed = true;
            PostEndOfStreamRead(nErrorCode);
        }
        break;
    }
}

void CAsyncSocket::PostEndOfStreamRead(int nErrorCode) {
    // The message is packed like Winsock's own, with the read event in the low word and the error
    // in the high word. It therefore takes the normal path through NotifyWindowProc and
    // DispatchEvent.
    PostMessageW(m_hNotifyWnd, kSocketEventMessage, static_cast<WPARAM>(m_hSocket),
                 WSAMAKESELECTREPLY(FD_READ, nErrorCode));
}
