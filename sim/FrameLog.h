#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>

namespace sim {

enum class BoardId { Board16, Board8 };

// Writes one time-stamped line per event ("<time> b16 c3 rx 58 01 ...") to a file or standard
// output, flushed per line, and keeps each board's events since the last reset for the control
// port ("rx 58 01 ...", without time and connection).
class FrameLog {
public:
    // Lines kept per board; beyond it the oldest go, so a long flood cannot exhaust memory.
    static constexpr std::size_t kHistoryLimit = 100000;

    // Logs to standard output.
    FrameLog();
    // Logs to `path`, appending; throws std::runtime_error when it cannot be opened.
    explicit FrameLog(const std::string& path);

    // `event` is "rx <hex>", "tx <hex>", "rx-rejected <hex>", "open" or "close"; `detail`, when
    // not empty, is appended to the file line only (the reason of a rejection).
    void Record(BoardId board, int connection, const std::string& event,
                const std::string& detail = {});

    const std::deque<std::string>& History(BoardId board) const;
    void ClearHistory();

private:
    struct FileCloser {
        void operator()(std::FILE* file) const {
            if (file != nullptr)
                std::fclose(file);
        }
    };

    std::FILE* Stream() const { return m_file ? m_file.get() : stdout; }

    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::deque<std::string> m_history16;
    std::deque<std::string> m_history8;
};

} // namespace sim
