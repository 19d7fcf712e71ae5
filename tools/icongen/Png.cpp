/*
 * Encodes a square Image as a PNG. The pixel rows, each prefixed with filter byte 0, are wrapped
 * by ZlibStored in a zlib stream of uncompressed deflate blocks ended by an Adler-32 of the raw
 * bytes. EncodePng then writes the signature and the IHDR, IDAT and IEND chunks, each closed by a
 * CRC-32 from PutChunk.
 */
#include "Png.h"

#include <algorithm>
#include <array>

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc) {
    // The table is a function-local static, built once on the first call, using the reflected
    // CRC-32 polynomial.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry and exit lets a caller continue a running CRC by passing back a previous
    // result; the default 0 starts a fresh one.
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t length) {
    constexpr std::uint32_t kMod = 65521;
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < length; ++i) {
        a = (a + data[i]) % kMod;
        b = (b + a) % kMod;
    }
    return (b << 16) | a;
}

Bytes ZlibStored(const Bytes& raw) {
    constexpr std::size_t kMaxBlock = 65535;
    Bytes out{0x78, 0x01}; // deflate, 32K window, no preset dictionary; header check passes
    std::size_t offset = 0;
    // A stored block's LEN is 16 bits, so 70000 bytes become blocks of 65535 and 4465. The
    // do-while still emits one final empty block (LEN 0, NLEN 0xFFFF) for empty input.
    do {
        const std::size_t length = std::min(kMaxBlock, raw.size() - offset);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0); // BFINAL, BTYPE 00 (stored)
        PutLe16(out, static_cast<std::uint32_t>(length));
        PutLe16(out, static_cast<std::uint32_t>(~length & 0xFFFF));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                   raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < raw.size());
    PutBe32(out, Adler32(raw.data(), raw.size()));
    return out;
}

namespace {

void PutChunk(Bytes& png, const char type[4], const Bytes& data) {
    PutBe32(png, static_cast<std::uint32_t>(data.size()));
    // The chunk CRC covers the type and data but not the length, so the offset is taken after the
    // length is written.
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBe32(png, Crc32(&png[typeAt], png.size() - typeAt));
}

} // namespace

Bytes EncodePng(const Image& image) {
    const auto size = static_cast<std::uint32_t>(image.size);
    Bytes header;
    PutBe32(header, size);
    PutBe32(header, size);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace

    Bytes raw;
    // Each row holds one filter byte plus four bytes per pixel; a 256-pixel image needs 256 * 1025
    // = 262400 bytes.
    raw.reserve(size * (size * 4 + 1));
    for (int y = 0; y < image.size; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < image.size; ++x) {
            const Rgba& p = image.At(x, y);
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }

    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", ZlibStored(raw));
    PutChunk(png, "IEND", {});
    return png;
}
