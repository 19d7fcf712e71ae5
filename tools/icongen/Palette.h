// Fixed palettes for the 4- and 8-bit icon images, and nearest-colour lookup.
#pragma once

#include "Raster.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using Palette = std::vector<Rgba>;

Palette SixteenColorPalette(); // the classic 16 system colours
Palette ColorCubePalette();    // 6x6x6 colour cube followed by 40 greys: 256 entries

std::uint8_t NearestIndex(const Palette& palette, Rgba color);
