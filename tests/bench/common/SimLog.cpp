/*
 * Turns the simulator's frame log into LogEvent records. ReadLog reads the file line by line from
 * a byte offset and hands each line to ParseLogLine, keeping only the lines that parse.
 * ParseLogLine takes four words (time, board, connection and event), then either an open or close
 * word, or a run of two-digit hex bytes followed by a free note. ParseLogTime turns the time into
 * microseconds since 1970 through a count of days from the civil date. LogSize gives an offset for
 * a later ReadLog so that only newer lines are read.
 */
#include "SimLog.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {

namespace {

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Counting the year from March puts the leap day at its end. Tracing 1970-01-01: year becomes
    // 1969, era 4, yearOfEra 369, dayOfYear (153*10+2)/5 = 306, dayOfEra 369*365+92-3+306 =
    // 135080, and 4*146097+135080-719468 = 0.
    year -= month <= 2;
    // This rounds toward minus infinity so that years before 0 land in the right 400-year era.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// The word must be exactly two characters, with upper-case A-F only, so "ab" or "7" is not a byte.
std::optional<uint8_t> HexByte(const std::string& word) {
    if (word.size() != 2)
        return std::nullopt;
    unsigned value = 0;
    for (char c : word) {
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return static_cast<uint8_t>(value);
}

} // namespace

std::optional<int64_t> ParseLogTime(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    char fraction[8] = {};
    // Here %n is not counted in the return of 7. It must equal the text's length, so trailing
    // characters fail, and the fraction must be exactly six digits, so ".45" fails.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%6[0-9]%n", &year, &month, &day, &hour,
                    &minute, &second, fraction, &consumed) != 7 ||
        static_cast<size_t>(consumed) != text.size() || std::string(fraction).size() != 6)
        return std::nullopt;
    // Any month allows up to day 31, and second 60 is accepted.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    const int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const int64_t seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
    // The six digits are the microseconds, so "1970-01-01T00:00:01.000002" gives 1000002.
    return seconds * 1000000 + std::stoll(fraction);
}

std::optional<LogEvent> ParseLogLine(const std::string& line) {
    std::istringstream words(line);
    std::string time, board, connection, event;
    if (!(words >> time >> board >> connection >> event))
        return std::nullopt;
    LogEvent parsed;
    const auto parsedTime = ParseLogTime(time);
    // "c3" gives connection 3; "c" fails the size test, and "cx" makes stoi throw, which yields
    // nullopt.
    if (!parsedTime || (board != "b16" && board != "b8") || connection.size() < 2 ||
        connection[0] != 'c')
        return std::nullopt;
    parsed.timeUs = *parsedTime;
    parsed.board16 = board == "b16";
    try {
        parsed.connection = std::stoi(connection.substr(1));
    } catch (const std::exception&) {
        return std::nullopt;
    }

    if (event == "conn") {
        std::string what;
        words >> what;
        // A missing or unknown word after "conn" gives Other.
        parsed.kind = what == "open"    ? LogEvent::Open
                      : what == "close" ? LogEvent::Close
                                        : LogEvent::Other;
        return parsed;
    }
    parsed.kind = event == "rx" ? LogEvent::Rx : event == "tx" ? LogEvent::Tx : LogEvent::Other;
    std::string word;
    // Bytes are taken until the first word that is not a byte. That word plus the rest of the line
    // becomes the note, so "tx 58 01 (injected)" gives bytes 58 01 and the note "(injected)".
    while (words >> word) {
        const auto byte = HexByte(word);
        if (!byte) {
            std::getline(words, parsed.note);
            parsed.note = word + parsed.note;
            break;
        }
        parsed.bytes.push_back(*byte);
    }
    return parsed;
}

std::vector<LogEvent> ReadLog(const std::string& path, std::uint64_t offset) {
    // Binary mode keeps offsets from LogSize as plain byte positions.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read the simulator's log " + path);
    file.seekg(static_cast<std::streamoff>(offset));
    std::vector<LogEvent> events;
    for (std::string line; std::getline(file, line);) {
        if (auto event = ParseLogLine(line))
            events.push_back(std::move(*event));
    }
    return events;
}

std::uint64_t LogSize(const std::string& path) {
    // Opening at the end makes tellg the file's length in bytes.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        throw std::runtime_error("cannot read the simulator's log " + path);
    return static_cast<std::uint64_t>(file.tellg());
}

int NewestConnection(const std::vector<LogEvent>& events, bool board16) {
    int newest = 0;
    for (const LogEvent& event : events)
        if (event.kind == LogEvent::Open && event.board16 == board16)
            newest = event.connection;
    return newest;
}

} // namespace bench
