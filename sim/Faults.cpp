/*
 * Parses a fault specification into a Faults value and renders a Faults value back as canonical
 * text. ParseFaults splits the spec on commas and each item on colons, rejects empty items,
 * repeated modes and "none" mixed with other modes, and hands each item to ApplyMode. ApplyMode
 * checks the argument count and numeric ranges and sets the matching field. The two mutual
 * exclusions are checked only after every item has been applied, so their order in the spec does
 * not matter.
 */
#include "Faults.h"

#include <sstream>
#include <vector>

namespace sim {

namespace {

// Upper bounds for the numeric arguments. Each is well inside the nine digits ParseNumber accepts.
constexpr int kMaxCount = 1000000;
constexpr int kMaxMs = 600000;
constexpr int kMaxFloodRate = 100000;
constexpr int kMaxSplitBytes = 1024;

// Empty text gives no parts at all, so callers must not index the result of an empty string.
// "a,,b" gives "a", "", "b".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    // std::getline drops a trailing empty field, so it is added back: "a," gives "a" and "".
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// A plain decimal number within [low, high]: no sign, no blanks, no trailing text.
std::optional<int> ParseNumber(const std::string& text, int low, int high) {
    // Allowing at most nine digits keeps value at or below 999999999, so the loop cannot overflow
    // int. Leading zeros are accepted: "007" gives 7.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// Applies one "name[:arg[:arg]]" item; returns an error text or nothing.
std::optional<std::string> ApplyMode(const std::vector<std::string>& parts, bool floodAllowed,
                                     Faults& faults) {
    const std::string& name = parts[0];
    // parts is never empty here, because ParseFaults rejects empty items first. args counts the
    // colon-separated values after the name.
    const std::size_t args = parts.size() - 1;
    auto number = [&](std::size_t index, int low, int high) {
        return ParseNumber(parts[index], low, high);
    };
    auto expectArgs = [&](std::size_t wanted) -> std::optional<std::string> {
        if (args != wanted)
            return name + " takes " + std::to_string(wanted) + " argument(s)";
        return std::nullopt;
    };

    // The conditional expression yields a reference to the chosen flag, so a single assignment
    // sets whichever one was named.
    if (name == "silent" || name == "garbage" || name == "refuse") {
        if (auto error = expectArgs(0))
            return error;
        (name == "silent"    ? faults.silent
         : name == "garbage" ? faults.garbage
                             : faults.refuse) = true;
    } else if (name == "close" || name == "reset") {
        if (auto error = expectArgs(1))
            return error;
        // N may be 0. An engaged optional holding 0 still counts as set in the exclusion check and
        // in DescribeFaults.
        auto count = number(1, 0, kMaxCount);
        if (!count)
            return name + ":N needs N from 0 to " + std::to_string(kMaxCount);
        (name == "close" ? faults.closeAfter : faults.resetAfter) = *count;
    } else if (name == "split") {
        if (auto error = expectArgs(2))
            return error;
        // K starts at 1 because a splitBytes of 0 means an unsplit reply. The gap may be 0.
        auto size = number(1, 1, kMaxSplitBytes);
        auto gap = number(2, 0, kMaxMs);
        if (!size || !gap)
            return "split:K:MS needs K from 1 to " + std::to_string(kMaxSplitBytes) +
                   " and MS from 0 to " + std::to_string(kMaxMs);
        faults.splitBytes = *size;
        faults.splitGapMs = *gap;
    } else if (name == "delay") {
        if (auto error = expectArgs(1))
            return error;
        auto ms = number(1, 0, kMaxMs);
        if (!ms)
            return "delay:MS needs MS from 0 to " + std::to_string(kMaxMs);
        faults.delayMs = *ms;
    } else if (name == "flood") {
        // This is checked before the argument count, so flood on the eight-relay board gets this
        // message whatever its arguments.
        if (!floodAllowed)
            return "flood is a mode of the sixteen-relay board only";
        if (auto error = expectArgs(1))
            return error;
        auto rate = number(1, 1, kMaxFloodRate);
        if (!rate)
            return "flood:RATE needs RATE from 1 to " + std::to_string(kMaxFloodRate);
        faults.floodRate = *rate;
    } else {
        return "unknown fault mode '" + name + "'";
    }
    return std::nullopt;
}

} // namespace

// Compares every field. The optionals compare equal only when both are empty or both hold the same
// count.
bool Faults::operator==(const Faults& other) const {
    return silent == other.silent && garbage == other.garbage && refuse == other.refuse &&
           closeAfter == other.closeAfter && resetAfter == other.resetAfter &&
           splitBytes == other.splitBytes && splitGapMs == other.splitGapMs &&
           delayMs == other.delayMs && floodRate == other.floodRate;
}

// Only the exact text "none" means no faults. An empty spec is an error rather than an alias for
// it.
std::variant<Faults, std::string> ParseFaults(const std::string& spec, bool floodAllowed) {
    if (spec == "none")
        return Faults{};
    if (spec.empty())
        return std::string("empty fault spec");

    Faults faults;
    std::vector<std::string> seen;
    // "split:2:10,delay:50" yields items "split:2:10" and "delay:50". The first splits into
    // "split", "2", "10".
    for (const std::string& item : Split(spec, ',')) {
        std::vector<std::string> parts = Split(item, ':');
        // item.empty() must be tested first, because Split returns no parts for an empty item and
        // parts[0] would not exist. ":5" is caught by the second test.
        if (item.empty() || parts[0].empty())
            return std::string("empty item in fault spec '") + spec + "'";
        // Duplicates are found by mode name alone, so "delay:5,delay:6" is rejected rather than
        // letting the last value win.
        for (const std::string& name : seen) {
            if (name == parts[0])
                return "fault mode '" + name + "' given twice";
        }
        // "none,none" lands here on its first item, since seen is still empty when it is checked.
        if (parts[0] == "none")
            return std::string("'none' cannot be combined with other modes");
        seen.push_back(parts[0]);
        if (auto error = ApplyMode(parts, floodAllowed, faults))
            return *error;
    }
    if (faults.silent && faults.garbage)
        return std::string("silent and garbage exclude each other");
    // These are has_value tests, so close:0 together with reset:0 is still rejected.
    if (faults.closeAfter && faults.resetAfter)
        return std::string("close and reset exclude each other");
    return faults;
}

// Emits the set modes in a fixed order, whatever order the spec used. For any value ParseFaults
// produced, parsing this text again (with flood allowed) gives an equal Faults.
std::string DescribeFaults(const Faults& faults) {
    std::vector<std::string> items;
    if (faults.silent)
        items.push_back("silent");
    if (faults.garbage)
        items.push_back("garbage");
    if (faults.refuse)
        items.push_back("refuse");
    if (faults.closeAfter)
        items.push_back("close:" + std::to_string(*faults.closeAfter));
    if (faults.resetAfter)
        items.push_back("reset:" + std::to_string(*faults.resetAfter));
    // splitBytes marks whether splitting is on. The gap is printed only together with it.
    if (faults.splitBytes > 0)
        items.push_back("split:" + std::to_string(faults.splitBytes) + ":" +
                        std::to_string(faults.splitGapMs));
    // A delay of 0 is omitted, which reparses to the same default.
    if (faults.delayMs > 0)
        items.push_back("delay:" + std::to_string(faults.delayMs));
    if (faults.floodRate > 0)
        items.push_back("flood:" + std::to_string(faults.floodRate));
    if (items.empty())
        return "none";
    std::string text;
    // Joins the items with commas and no separator before the first: "silent,delay:50".
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

} // namespace sim
