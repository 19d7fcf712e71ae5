/*
 * Decodes icon group directories and icon image headers from raw resource bytes, and renders a
 * loaded icon onto white for pixel checks. The parsers read little-endian fields at fixed offsets
 * through Read and return nullopt on a size or header mismatch. DrawOnWhite draws into a 32-bit
 * top-down DIB section and copies its pixels out.
 */
#include "IconResources.h"

#include "Handles.h"

#include <algorithm>
#include <cstring>

namespace {

// Assembles up to four little-endian bytes, e.g. 0x34 0x12 gives 0x1234. It does no bounds check,
// so callers verify the size first.
std::uint32_t Read(const Bytes& data, size_t at, size_t bytes) {
    std::uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value |= std::uint32_t{data[at + i]} << (8 * i);
    return value;
}

} // namespace

std::optional<std::vector<GroupIconEntry>> ParseGroupIcon(const Bytes& data) {
    constexpr size_t kHeader = 6, kEntry = 14;
    if (data.size() < kHeader || Read(data, 0, 2) != 0 || Read(data, 2, 2) != 1)
        return std::nullopt;
    const size_t count = Read(data, 4, 2);
    // The directory must be exactly header plus entries, e.g. 13 entries need 6 + 182 = 188 bytes;
    // any trailing or missing byte rejects it.
    if (data.size() != kHeader + count * kEntry)
        return std::nullopt;
    std::vector<GroupIconEntry> entries;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kHeader + i * kEntry;
        GroupIconEntry e;
        e.width = data[at] == 0 ? 256 : data[at];
        e.height = data[at + 1] == 0 ? 256 : data[at + 1];
        e.colorCount = data[at + 2];
        e.planes = static_cast<int>(Read(data, at + 4, 2));
        e.bitCount = static_cast<int>(Read(data, at + 6, 2));
        e.bytes = Read(data, at + 8, 4);
        e.iconId = static_cast<WORD>(Read(data, at + 12, 2));
        entries.push_back(e);
    }
    return entries;
}

bool IsPng(const Bytes& image) {
    static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return image.size() > sizeof kSignature &&
           std::equal(std::begin(kSignature), std::end(kSignature), image.begin());
}

std::optional<DibHeader> ParseDibHeader(const Bytes& image) {
    // 40 is the header's own size field at offset 0; width, height and bit count sit at offsets 4,
    // 8 and 14.
    if (image.size() < 40 || Read(image, 0, 4) != 40)
        return std::nullopt;
    return DibHeader{static_cast<int>(Read(image, 4, 4)), static_cast<int>(Read(image, 8, 4)),
                     static_cast<int>(Read(image, 14, 2))};
}

std::vector<std::uint32_t> DrawOnWhite(HICON icon, int size) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    UniqueDc dc(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !bitmap)
        return {};
    // Declared after dc and bitmap, so it is destroyed first and deselects the DIB section before
    // the bitmap is deleted.
    ScopedSelection selection(dc.get(), bitmap.get());
    const size_t count = static_cast<size_t>(size) * size;
    // Four bytes per pixel, all set to 0xFF, so pixels the icon leaves untouched read as white.
    std::memset(bits, 0xFF, count * 4);
    if (!DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL))
        return {};
    // Pending GDI drawing is flushed before the bits are read through the raw pointer.
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(count);
    for (size_t i = 0; i < count; ++i)
        pixels.push_back(p[i] & 0x00FFFFFF);
    return pixels;
}
