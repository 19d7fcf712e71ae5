#include "platform/Socket.h"

namespace {

// Winsock counts its start-ups per process; this keeps one per thread and balances it at thread
// end.
class ThreadWinsock {
public:
    ThreadWinsock() = default;
    ThreadWinsock(const ThreadWinsock&) = delete;
    ThreadWinsock& operator=(const ThreadWinsock&) = delete;
    ~ThreadWinsock() {
        if (m_started) {
            WSACleanup();
        }
    }

    bool Start() {
        if (m_started) {
            return true;
        }
        WSADATA data{};
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            return false;
        }
        if (data.wVersion != MAKEWORD(2, 2)) {
            WSACleanup();
            return false;
        }
        m_started = true;
        return true;
    }

private:
    bool m_started = false;
};

thread_local ThreadWinsock t_winsock;

} // namespace

BOOL AfxSocketInit() {
    return t_winsock.Start() ? TRUE : FALSE;
}
