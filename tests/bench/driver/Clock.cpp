/*
 * Wraps the two Windows clocks and a sleep finer than a millisecond. The precise system-time
 * function and NtDelayExecution are each looked up once at run time. When
 * GetSystemTimePreciseAsFileTime is absent, the coarser GetSystemTimeAsFileTime is used; when
 * NtDelayExecution is absent, PauseMicros falls back to Sleep.
 */
#include "Clock.h"

#include <windows.h>

namespace bench {

namespace {

using PreciseTimeFunction = VOID(WINAPI*)(LPFILETIME);

// GetSystemTimePreciseAsFileTime is newer than the Windows version the build targets.
PreciseTimeFunction PreciseTime() {
    // The static is set on the first call only, so later calls skip GetProcAddress.
    static const auto function = reinterpret_cast<PreciseTimeFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    return function != nullptr ? function : &GetSystemTimeAsFileTime;
}

using DelayFunction = LONG(WINAPI*)(BOOLEAN alertable, const LARGE_INTEGER* interval);

// NtDelayExecution takes the interval in 100 ns units; Sleep rounds it to milliseconds.
DelayFunction Delay() {
    static const auto function = reinterpret_cast<DelayFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDelayExecution")));
    return function;
}

// FILETIME counts 100 ns from 1601-01-01.
constexpr int64_t kUnixEpochIn100ns = 116444736000000000LL;

} // namespace

int64_t WallMicros() {
    FILETIME now{};
    PreciseTime()(&now);
    const int64_t hundreds =
        (static_cast<int64_t>(now.dwHighDateTime) << 32) | static_cast<int64_t>(now.dwLowDateTime);
    // Subtracts the 1601-to-1970 offset, then divides by 10 to turn 100 ns units into
    // microseconds.
    return (hundreds - kUnixEpochIn100ns) / 10;
}

int64_t Ticks() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void PauseMicros(int micros) {
    if (const DelayFunction delay = Delay()) {
        LARGE_INTEGER interval{};
        // For example, 50 us becomes -500 units of 100 ns.
        interval.QuadPart = -10LL * micros; // negative: relative to now
        delay(FALSE, &interval);
    } else {
        // Rounds up to whole milliseconds, so 50 us sleeps 1 ms and 0 us sleeps 0.
        Sleep(static_cast<DWORD>((micros + 999) / 1000));
    }
}

double TicksToMicros(int64_t ticks) {
    // The frequency is read once. With a 10 MHz counter, 25 ticks give 2.5 us.
    static const int64_t frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    return static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency);
}

} // namespace bench
