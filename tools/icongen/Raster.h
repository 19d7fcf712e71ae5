// A square RGBA image and a tiny vector scene (rounded rectangles and circles in unit
// coordinates) rendered with supersampling, so one drawing serves every icon size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Image {
    int size = 0;
    std::vector<Rgba> pixels; // row-major, top row first

    const Rgba& At(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

// Coordinates run from 0 (left/top) to 1 (right/bottom) across the whole icon.
struct Shape {
    enum class Kind { RoundedRect, Circle } kind;
    double x0, y0, x1, y1; // bounds; a circle is the disc inscribed in them
    double radius;         // corner radius of a rounded rectangle
    Rgba color;
};

Shape RoundedRect(double x0, double y0, double x1, double y1, double radius, Rgba color);
Shape Circle(double cx, double cy, double r, Rgba color);

// Later shapes cover earlier ones; alpha is the fraction of a pixel that any shape covers.
Image Render(const std::vector<Shape>& scene, int size);
