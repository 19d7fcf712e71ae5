#pragma once
// The two clocks of the measurements. Intervals on the Windows side use the performance counter;
// a moment that is compared with the simulator's log uses the system time, which Wine reads from
// the same real-time clock that the simulator stamps its log lines with.

#include <cstdint>

namespace bench {

// Microseconds since 1970-01-01 UTC, as precise as the system offers.
int64_t WallMicros();

// The performance counter, and a difference of two readings in microseconds.
int64_t Ticks();
double TicksToMicros(int64_t ticks);

// Sleeps about `micros` microseconds (plus the host's timer slack, some 50 us). Unlike Sleep it
// is finer than a millisecond, and under Wine it waits in the host without asking the
// wineserver, which the measured programs need.
void PauseMicros(int micros);

} // namespace bench
