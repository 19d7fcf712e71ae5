// Icon groups (RT_GROUP_ICON directories) and the images (RT_ICON) they point at.
#pragma once

#include "ResourceBytes.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

struct GroupIconEntry {
    int width = 0, height = 0; // 256 where the directory stores 0
    int colorCount = 0;
    int planes = 0, bitCount = 0;
    std::uint32_t bytes = 0;
    WORD iconId = 0;
};

std::optional<std::vector<GroupIconEntry>> ParseGroupIcon(const Bytes& data);

bool IsPng(const Bytes& image);

// The header of a DIB icon image: width, height (colour bits plus AND mask) and bit count.
struct DibHeader {
    int width = 0, height = 0, bitCount = 0;
};
std::optional<DibHeader> ParseDibHeader(const Bytes& image);

// The image drawn at its own size on white, as 0x00RRGGBB pixels, top row first.
std::vector<std::uint32_t> DrawOnWhite(HICON icon, int size);
