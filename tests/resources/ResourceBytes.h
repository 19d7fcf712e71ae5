// Reading this executable's own resources: raw bytes of one entry, and the full inventory.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Only the exact language is accepted: no fallback to another one.
std::optional<Bytes> ResourceBytes(WORD type, WORD id, WORD language);

// (type, id, language) of every resource; all names in these programs are ordinals, and a
// named entry shows up with id 0 so that it fails any comparison.
using ResourceEntry = std::tuple<int, int, int>;
std::vector<ResourceEntry> ResourceInventory();
