/*
 * Rasterises a list of shapes given in unit coordinates into a square RGBA image of any size. For
 * each pixel, Render takes 4x4 sample points and asks TopShapeAt for the last shape in the list
 * containing each point. It averages the colours of the samples that hit and sets alpha to the
 * fraction that hit. Overlapping shapes are not blended: per sample, the later shape wins.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

Shape RoundedRect(double x0, double y0, double x1, double y1, double radius, Rgba color) {
    return {Shape::Kind::RoundedRect, x0, y0, x1, y1, radius, color};
}

Shape Circle(double cx, double cy, double r, Rgba color) {
    // A circle is stored as its bounding box; Contains derives the radius from the width and
    // ignores the radius field.
    return {Shape::Kind::Circle, cx - r, cy - r, cx + r, cy + r, 0.0, color};
}

namespace {

bool Contains(const Shape& s, double x, double y) {
    if (x < s.x0 || x > s.x1 || y < s.y0 || y > s.y1)
        return false;
    if (s.kind == Shape::Kind::Circle) {
        const double r = (s.x1 - s.x0) / 2;
        const double dx = x - (s.x0 + r), dy = y - (s.y0 + r);
        return dx * dx + dy * dy <= r * r;
    }
    // Distance from the point to the inner rectangle whose corners are the arc centres.
    const double dx = std::max({s.x0 + s.radius - x, 0.0, x - (s.x1 - s.radius)});
    const double dy = std::max({s.y0 + s.radius - y, 0.0, y - (s.y1 - s.radius)});
    return dx * dx + dy * dy <= s.radius * s.radius;
}

const Shape* TopShapeAt(const std::vector<Shape>& scene, double x, double y) {
    for (auto it = scene.rbegin(); it != scene.rend(); ++it)
        if (Contains(*it, x, y))
            return &*it;
    return nullptr;
}

std::uint8_t ToByte(double v) {
    // Rounding first and then clamping keeps out-of-range values at 0 or 255.
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

Image Render(const std::vector<Shape>& scene, int size) {
    constexpr int kSamples = 4; // per axis
    Image image{size, std::vector<Rgba>(static_cast<std::size_t>(size * size))};
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Sample centres sit at 0.125, 0.375, 0.625 and 0.875 of a pixel, then are
                    // divided by size to reach unit coordinates.
                    const double x = (px + (sx + 0.5) / kSamples) / size;
                    const double y = (py + (sy + 0.5) / kSamples) / size;
                    if (const Shape* s = TopShapeAt(scene, x, y)) {
                        r += s->color.r;
                        g += s->color.g;
                        b += s->color.b;
                        ++covered;
                    }
                }
            }
            Rgba& out = image.pixels[static_cast<std::size_t>(py * size + px)];
            // Pixels that no sample hits keep the zeroed default, transparent black. When 12 of 16
            // samples hit, alpha is lround(191.25) = 191.
            if (covered > 0) // colour of the covered part only: alpha is kept separately
                out = {ToByte(r / covered), ToByte(g / covered), ToByte(b / covered),
                       ToByte(255.0 * covered / (kSamples * kSamples))};
        }
    }
    return image;
}
