/*
 * Resolves IPv4 addresses with GetAddrInfoW and opens, binds and connects sockets for both socket
 * classes. The address list is owned by a unique_ptr that frees it with FreeAddrInfoW, and each
 * path puts the Winsock error back before returning.
 */
#include "platform/SocketCommon.h"

#include <memory>
#include <string>

namespace socket_common {
namespace {

struct AddrInfoDeleter {
    void operator()(ADDRINFOW* list) const { FreeAddrInfoW(list); }
};
using AddrInfoList = std::unique_ptr<ADDRINFOW, AddrInfoDeleter>;

// IPv4 addresses of the node (nullptr: any local address) and port; empty with the error set.
AddrInfoList Resolve(const wchar_t* node, UINT port, int flags) {
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    // The port becomes the service string, so port 80 is passed as the text 80.
    const std::wstring service = std::to_wstring(port);
    ADDRINFOW* list = nullptr;
    // GetAddrInfoW returns its error directly instead of setting the last error, so the error is
    // copied there for callers.
    const int error = GetAddrInfoW(node, service.c_str(), &hints, &list);
    if (error != 0) {
        WSASetLastError(error);
        return nullptr;
    }
    return AddrInfoList(list);
}

} // namespace

SOCKET OpenSocket(int nSocketType, UINT nSocketPort, const wchar_t* lpszSocketAddress) {
    const SOCKET socket = ::socket(AF_INET, nSocketType, 0);
    // With neither a port nor an address, the socket stays unbound and Winsock picks the local
    // endpoint when it connects.
    if (socket == INVALID_SOCKET || (nSocketPort == 0 && lpszSocketAddress == nullptr)) {
        return socket;
    }
    // AI_PASSIVE with a null address gives the wildcard address, so a port alone binds on every
    // local interface.
    const AddrInfoList local = Resolve(lpszSocketAddress, nSocketPort, AI_PASSIVE);
    if (!local || bind(socket, local->ai_addr, static_cast<int>(local->ai_addrlen)) != 0) {
        CloseKeepingError(socket);
        return INVALID_SOCKET;
    }
    return socket;
}

int ConnectTo(SOCKET socket, const wchar_t* lpszHostAddress, UINT nHostPort) {
    if (lpszHostAddress == nullptr) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    AddrInfoList remote = Resolve(lpszHostAddress, nHostPort, 0);
    if (!remote) {
        return SOCKET_ERROR;
    }
    // Only the first address of the list is tried.
    const int result = connect(socket, remote->ai_addr, static_cast<int>(remote->ai_addrlen));
    const int error = WSAGetLastError();
    remote.reset(); // FreeAddrInfoW may touch the last error
    WSASetLastError(error);
    return result;
}

void CloseKeepingError(SOCKET socket) {
    const int error = WSAGetLastError();
    closesocket(socket);
    WSASetLastError(error);
}

} // namespace socket_common
