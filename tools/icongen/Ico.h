// Icon images in the forms an .ico file holds, and the .ico container itself.
#pragma once

#include "Bytes.h"
#include "Raster.h"

#include <vector>

struct IconImage {
    int size = 0;     // pixels per side, 1 to 256
    int bitCount = 0; // 4, 8 or 32
    Bytes data;       // a DIB (header, palette, colour bits, AND mask) or a PNG
};

// A DIB at 4 or 8 bits per pixel (nearest colours of a fixed palette) or at 32 (with alpha).
// Pixels less than half covered are transparent in the AND mask.
IconImage DibIcon(const Image& image, int bitCount);
IconImage PngIcon(const Image& image);

Bytes IcoFile(const std::vector<IconImage>& images);
