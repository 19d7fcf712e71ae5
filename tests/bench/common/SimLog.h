#pragma once
// Reads the simulator's frame log file:
//   2026-12-16T01:02:03.456789 b16 c3 rx 58 01 12 00 00 00 05 70
// Its times are the simulator's clock (the system's real-time clock) in the simulator's local
// time; the benchmarks run it with TZ=UTC, so a time here is UTC and compares with the Windows
// side's system time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct LogEvent {
    enum Kind { Open, Close, Rx, Tx, Other };

    int64_t timeUs = 0; // microseconds since 1970-01-01 UTC
    bool board16 = false;
    int connection = 0;
    Kind kind = Other;
    std::vector<uint8_t> bytes; // of rx and tx
    std::string note;           // what follows the bytes, e.g. "(injected)"
};

// "2026-12-16T01:02:03.456789", read as UTC.
std::optional<int64_t> ParseLogTime(const std::string& text);
std::optional<LogEvent> ParseLogLine(const std::string& line);

// The events of the file from byte `offset` on; lines that are not events are skipped. Throws
// std::runtime_error when the file cannot be read.
std::vector<LogEvent> ReadLog(const std::string& path, std::uint64_t offset = 0);
// The file's size now: where the events of what follows will start.
std::uint64_t LogSize(const std::string& path);

// The connection number of the newest "conn open" of the board; 0 when there is none.
int NewestConnection(const std::vector<LogEvent>& events, bool board16);

} // namespace bench
