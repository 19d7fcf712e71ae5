// A minimal PNG encoder: 8-bit RGBA, no filtering, zlib stream of stored deflate blocks.
#pragma once

#include "Bytes.h"
#include "Raster.h"

#include <cstddef>
#include <cstdint>

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc = 0);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t length);

Bytes ZlibStored(const Bytes& raw);
Bytes EncodePng(const Image& image);
