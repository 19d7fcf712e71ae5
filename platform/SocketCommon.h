#pragma once

// Steps shared by the asynchronous and the blocking socket. Each returns with the Winsock error of
// a failure still readable through WSAGetLastError.

#include "platform/Socket.h"

namespace socket_common {

// A new socket of the type, bound to the local port and address when either is given.
SOCKET OpenSocket(int nSocketType, UINT nSocketPort, const wchar_t* lpszSocketAddress);

// Resolves the numeric IPv4 address or host name and connects to its first IPv4 address.
// Returns 0 or SOCKET_ERROR, as connect does.
int ConnectTo(SOCKET socket, const wchar_t* lpszHostAddress, UINT nHostPort);

// closesocket that leaves the caller's pending error in place.
void CloseKeepingError(SOCKET socket);

} // namespace socket_common
