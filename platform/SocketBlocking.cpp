/*
 * Implements the blocking socket on plain Winsock calls. Create opens the socket and binds it
 * through the shared helpers. Connect resolves the host and connects, and Send loops until the
 * whole buffer has been handed over. Receive waits with select when a time-out is set, then reads.
 * No notifications are registered, so the socket stays blocking and each call waits inside
 * Winsock.
 */
#include "platform/Socket.h"
#include "platform/SocketCommon.h"

CSocket::~CSocket() {
    Close();
}

BOOL CSocket::Create(UINT nSocketPort, int nSocketType, long, const wchar_t* lpszSocketAddress) {
    if (m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_hSocket = socket_common::OpenSocket(nSocketType, nSocketPort, lpszSocketAddress);
    return m_hSocket != INVALID_SOCKET;
}

BOOL CSocket::Connect(const wchar_t* lpszHostAddress, UINT nHostPort) {
    return socket_common::ConnectTo(m_hSocket, lpszHostAddress, nHostPort) == 0;
}

int CSocket::Send(const void* lpBuf, int nBufLen, int nFlags) {
    const char* bytes = static_cast<const char*>(lpBuf);
    // A zero or negative length goes to send unchanged, and its result or error is returned as it
    // is.
    if (nBufLen <= 0) {
        return send(m_hSocket, bytes, nBufLen, nFlags);
    }
    int sent = 0;
    while (sent < nBufLen) {
        // A blocking send may take fewer bytes than asked, so the rest goes from the offset
        // reached. For 10000 bytes taken as 8192 and then 1808, the second call starts at bytes +
        // 8192.
        const int result = send(m_hSocket, bytes + sent, nBufLen - sent, nFlags);
        if (result == SOCKET_ERROR) {
            return SOCKET_ERROR;
        }
        sent += result;
    }
    return sent;
}

int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags) {
    // select() rather than SO_RCVTIMEO: an expired SO_RCVTIMEO leaves a Windows socket in an
    // indeterminate state, while a select() that times out leaves the connection as it was.
    if (m_receiveTimeoutMs != INFINITE && m_hSocket != INVALID_SOCKET) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_hSocket, &readable);
        timeval timeout{};
        // The milliseconds are split for timeval: 2500 ms gives 2 seconds and 500000 microseconds.
        timeout.tv_sec = static_cast<long>(m_receiveTimeoutMs / 1000);
        timeout.tv_usec = static_cast<long>(m_receiveTimeoutMs % 1000 * 1000);
        // Winsock ignores the first argument. The result is 0 on time-out, otherwise the number of
        // ready sockets.
        const int ready = select(0, &readable, nullptr, nullptr, &timeout);
        if (ready == SOCKET_ERROR) {
            return SOCKET_ERROR;
        }
        if (ready == 0) {
            WSASetLastError(WSAETIMEDOUT);
            return SOCKET_ERROR;
        }
    }
    return recv(m_hSocket, static_cast<char*>(lpBuf), nBufLen, nFlags);
}

void CSocket::Close() {
    if (m_hSocket != INVALID_SOCKET) {
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
}
