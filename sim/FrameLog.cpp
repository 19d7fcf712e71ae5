/*
 * Writes each event as a time-stamped line to the log stream and appends the bare event text to a
 * bounded per-board history. The file line gets the board name, the connection number and any
 * detail. The history keeps only the event, in the form the control port reports.
 */
#include "FrameLog.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace sim {

namespace {

// Seconds come from local time through strftime; microseconds come from the same instant and are
// appended, e.g. ".000042" for 42 µs past the second. The buffer holds the 19-character stamp, the
// 7-character fraction and the terminator.
std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[48];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%06lld", static_cast<long long>(micros));
    return text;
}

} // namespace

FrameLog::FrameLog() = default;

FrameLog::FrameLog(const std::string& path) : m_file(std::fopen(path.c_str(), "a")) {
    if (!m_file)
        throw std::runtime_error("cannot open log file '" + path + "'");
}

void FrameLog::Record(BoardId board, int connection, const std::string& event,
                      const std::string& detail) {
    const char* boardName = board == BoardId::Board16 ? "b16" : "b8";
    // Only the file line says "conn open" or "conn close". The history keeps the short event text.
    const char* fileEvent = event == "open"    ? "conn open"
                            : event == "close" ? "conn close"
                                               : nullptr;
    std::fprintf(Stream(), "%s %s c%d %s%s%s\n", Timestamp().c_str(), boardName, connection,
                 fileEvent ? fileEvent : event.c_str(), detail.empty() ? "" : " ", detail.c_str());
    // Flushing each line makes it visible to a reader of the file or pipe at once.
    std::fflush(Stream());

    std::deque<std::string>& history = board == BoardId::Board16 ? m_history16 : m_history8;
    // The detail is not stored, so control-port history never shows rejection reasons or
    // "(injected)".
    history.push_back(event);
    // At most one entry is dropped per call, which keeps the size at kHistoryLimit.
    if (history.size() > kHistoryLimit)
        history.pop_front();
}

const std::deque<std::string>& FrameLog::History(BoardId board) const {
    return board == BoardId::Board16 ? m_history16 : m_history8;
}

void FrameLog::ClearHistory() {
    m_history16.clear();
    m_history8.clear();
}

} // namespace sim
