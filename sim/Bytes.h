#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

// "58 01 12 00" with upper-case digits: the form every log line and control reply uses.
std::string ToHex(const std::uint8_t* data, std::size_t size);
inline std::string ToHex(const Bytes& bytes) {
    return ToHex(bytes.data(), bytes.size());
}

// Accepts hex digits in either case, with or without blanks between bytes ("2801", "28 01").
// Returns nothing for an odd digit count, a stray character or an empty text.
std::optional<Bytes> ParseHex(const std::string& text);

} // namespace sim
