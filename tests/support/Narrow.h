#pragma once
// The windows' texts for failure messages and reports; the captions are ASCII.

#include <string>
#include <vector>

namespace e2e {

inline std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// "Relay-1 On|Relay-2 Off|...|"
inline std::string Narrow(const std::vector<std::wstring>& texts) {
    std::string out;
    for (const auto& text : texts)
        out += Narrow(text) + "|";
    return out;
}

} // namespace e2e
