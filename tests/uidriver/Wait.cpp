/*
 * Polls a condition every 10 ms until it holds or the deadline passes; it is tested at least once,
 * even with a zero time-out.
 */
#include "UiDriver.h"

namespace uidriver {

namespace {
constexpr DWORD kPollMilliseconds = 10;
}

bool WaitUntil(const std::function<bool()>& condition, Timeout timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Sleep(kPollMilliseconds);
    }
}

} // namespace uidriver
