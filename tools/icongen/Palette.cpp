/*
 * Builds the two fixed palettes used for the 4- and 8-bit icon images and maps a colour to the
 * index of its closest palette entry. A palette is a plain vector of colours, so NearestIndex
 * serves either one. Its result is narrowed to a byte, so it is meaningful only for palettes of at
 * most 256 entries.
 */
#include "Palette.h"

Palette SixteenColorPalette() {
    return {
        {0x00, 0x00, 0x00, 0xFF}, {0x80, 0x00, 0x00, 0xFF}, {0x00, 0x80, 0x00, 0xFF},
        {0x80, 0x80, 0x00, 0xFF}, {0x00, 0x00, 0x80, 0xFF}, {0x80, 0x00, 0x80, 0xFF},
        {0x00, 0x80, 0x80, 0xFF}, {0xC0, 0xC0, 0xC0, 0xFF}, {0x80, 0x80, 0x80, 0xFF},
        {0xFF, 0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00, 0xFF},
        {0x00, 0x00, 0xFF, 0xFF}, {0xFF, 0x00, 0xFF, 0xFF}, {0x00, 0xFF, 0xFF, 0xFF},
        {0xFF, 0xFF, 0xFF, 0xFF},
    };
}

Palette ColorCubePalette() {
    Palette p;
    // The levels step by 51, giving 0, 51, ... 255 per channel, so entry r*36 + g*6 + b holds the
    // colour (r*51, g*51, b*51).
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back({static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                             static_cast<std::uint8_t>(b * 51), 0xFF});
    for (int i = 0; i < 40; ++i) {
        // Integer division spreads the greys from 3 (i = 0) to 255 (i = 39); for example, i = 1
        // gives 3 + 252/39 = 9.
        const auto v = static_cast<std::uint8_t>(3 + i * 252 / 39);
        p.push_back({v, v, v, 0xFF});
    }
    return p;
}

std::uint8_t NearestIndex(const Palette& palette, Rgba color) {
    std::size_t best = 0;
    long bestDistance = -1;
    // Squared RGB distance with alpha ignored; the strict comparison keeps the lower index on
    // ties, -1 marks that no entry has been seen yet, and an empty palette yields index 0.
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = palette[i].r - color.r, dg = palette[i].g - color.g,
                   db = palette[i].b - color.b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}
