/*
 * Builds Windows icon images and packs them into an .ico file. DibIcon writes a BITMAPINFOHEADER,
 * then a colour table from SixteenColorPalette at 4 bits or ColorCubePalette at 8, then bottom-up
 * colour rows, then a 1-bit AND mask; at 32 bits it writes BGRA with no table. PngIcon wraps an
 * encoded PNG instead. IcoFile writes a six-byte header and one 16-byte directory entry per image,
 * then each image's data in the same order, with every entry's offset counted from the start of
 * the file.
 */
#include "Ico.h"

#include "Palette.h"
#include "Png.h"

#include <stdexcept>

namespace {

std::size_t RowBytes(int width, int bitCount) {
    // Bits per row rounded up to a multiple of 32, in bytes: width 20 at 4 bits is 80 bits, padded
    // to 96, giving 12 bytes.
    return static_cast<std::size_t>((width * bitCount + 31) / 32 * 4);
}

bool Opaque(const Rgba& p) {
    // Half coverage or more counts as opaque, and this one cut-off decides both the colour index
    // and the AND mask.
    return p.a >= 128;
}

// Rows of a DIB run bottom-up; each is padded to a 32-bit boundary.
void PutColorBits(Bytes& out, const Image& image, int bitCount, const Palette& palette) {
    for (int y = image.size - 1; y >= 0; --y) {
        Bytes row(RowBytes(image.size, bitCount), 0);
        for (int x = 0; x < image.size; ++x) {
            const Rgba& p = image.At(x, y);
            if (bitCount == 32) {
                // 32-bit rows are stored blue, green, red, alpha.
                row[x * 4 + 0] = p.b;
                row[x * 4 + 1] = p.g;
                row[x * 4 + 2] = p.r;
                row[x * 4 + 3] = p.a;
                continue;
            }
            // Masked pixels get index 0 (black) so the XOR step leaves the screen unchanged.
            const std::uint8_t index = Opaque(p) ? NearestIndex(palette, p) : 0;
            if (bitCount == 8)
                row[x] = index;
            else
                row[x / 2] |= (x % 2 == 0) ? index << 4 : index;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

void PutAndMask(Bytes& out, const Image& image) {
    for (int y = image.size - 1; y >= 0; --y) {
        Bytes row(RowBytes(image.size, 1), 0);
        for (int x = 0; x < image.size; ++x)
            if (!Opaque(image.At(x, y)))
                row[x / 8] |= 0x80 >> (x % 8);
        out.insert(out.end(), row.begin(), row.end());
    }
}

} // namespace

IconImage DibIcon(const Image& image, int bitCount) {
    if (bitCount != 4 && bitCount != 8 && bitCount != 32)
        throw std::invalid_argument("unsupported icon bit count");
    const Palette palette = bitCount == 4   ? SixteenColorPalette()
                            : bitCount == 8 ? ColorCubePalette()
                                            : Palette{};
    const auto side = static_cast<std::uint32_t>(image.size);
    // Colour rows plus mask rows, both padded, times the side: a 16-pixel 4-bit icon gives (8 + 4)
    // * 16 = 192 bytes.
    const std::size_t imageBytes =
        (RowBytes(image.size, bitCount) + RowBytes(image.size, 1)) * image.size;

    Bytes dib;
    PutLe32(dib, 40);       // BITMAPINFOHEADER size
    PutLe32(dib, side);     // width
    PutLe32(dib, side * 2); // height covers the colour bits and the AND mask
    PutLe16(dib, 1);        // planes
    PutLe16(dib, static_cast<std::uint32_t>(bitCount));
    PutLe32(dib, 0); // BI_RGB
    PutLe32(dib, static_cast<std::uint32_t>(imageBytes));
    PutLe32(dib, 0); // horizontal resolution
    PutLe32(dib, 0); // vertical resolution
    PutLe32(dib, 0); // colours used: all the bit count allows
    PutLe32(dib, 0); // important colours: all
    // The palette is empty at 32 bits, so no colour table is written there.
    for (const Rgba& c : palette)
        dib.insert(dib.end(), {c.b, c.g, c.r, 0});
    PutColorBits(dib, image, bitCount, palette);
    PutAndMask(dib, image);
    return {image.size, bitCount, std::move(dib)};
}

IconImage PngIcon(const Image& image) {
    return {image.size, 32, EncodePng(image)};
}

Bytes IcoFile(const std::vector<IconImage>& images) {
    constexpr std::size_t kHeaderBytes = 6, kEntryBytes = 16;
    Bytes ico;
    PutLe16(ico, 0); // reserved
    PutLe16(ico, 1); // type: icon
    PutLe16(ico, static_cast<std::uint32_t>(images.size()));
    // The first image starts right after the header and the whole directory; with three images
    // that is 6 + 48 = 54.
    auto offset = static_cast<std::uint32_t>(kHeaderBytes + kEntryBytes * images.size());
    for (const IconImage& image : images) {
        if (image.size < 1 || image.size > 256)
            throw std::invalid_argument("icon size out of range");
        ico.push_back(static_cast<std::uint8_t>(image.size & 0xFF)); // 256 is written as 0
        ico.push_back(static_cast<std::uint8_t>(image.size & 0xFF));
        ico.push_back(image.bitCount == 4 ? 16 : 0); // palette entries; 0 means none or 256
        ico.push_back(0);
        PutLe16(ico, 1); // planes
        PutLe16(ico, static_cast<std::uint32_t>(image.bitCount));
        PutLe32(ico, static_cast<std::uint32_t>(image.data.size()));
        PutLe32(ico, offset);
        offset += static_cast<std::uint32_t>(image.data.size());
    }
    // Data is appended in the same order as the entries, matching the running offsets.
    for (const IconImage& image : images)
        ico.insert(ico.end(), image.data.begin(), image.data.end());
    return ico;
}
