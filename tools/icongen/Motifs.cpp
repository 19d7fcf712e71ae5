/*
 * Describes two icon pictures as ordered lists of rounded rectangles and circles placed by
 * fractions of the image side, one for a relay board and one for a toggle switch. Each list opens
 * with an edge-coloured shape and a slightly inset fill of the same outline, so the edge shows as
 * a border when the shapes are drawn in list order. The details follow them in that list.
 */
#include "Motifs.h"

namespace {
constexpr Rgba kBoardGreen{0x1E, 0x7A, 0x3C, 0xFF};
constexpr Rgba kBoardEdge{0x12, 0x4E, 0x26, 0xFF};
constexpr Rgba kRelayBlue{0x23, 0x4F, 0xA8, 0xFF};
constexpr Rgba kLabelWhite{0xE8, 0xEE, 0xF4, 0xFF};
constexpr Rgba kTerminalBlock{0x1B, 0x6F, 0x8C, 0xFF};
constexpr Rgba kScrewSilver{0xC8, 0xCC, 0xD0, 0xFF};
constexpr Rgba kLedRed{0xE5, 0x39, 0x35, 0xFF};
constexpr Rgba kLedGreen{0x7C, 0xFC, 0x5C, 0xFF};
constexpr Rgba kSlate{0x2B, 0x3A, 0x55, 0xFF};
constexpr Rgba kSlateEdge{0x1A, 0x24, 0x36, 0xFF};
constexpr Rgba kTrackOn{0x43, 0xC0, 0x5A, 0xFF};
constexpr Rgba kKnob{0xFA, 0xFA, 0xFA, 0xFF};
constexpr Rgba kMarkOn{0xFF, 0xFF, 0xFF, 0xFF};
} // namespace

std::vector<Shape> RelayBoardMotif() {
    std::vector<Shape> s;
    s.push_back(RoundedRect(0.04, 0.12, 0.96, 0.88, 0.09, kBoardEdge));
    s.push_back(RoundedRect(0.07, 0.15, 0.93, 0.85, 0.07, kBoardGreen));
    // Two relays with their label stripes.
    for (double x : {0.13, 0.57}) {
        s.push_back(RoundedRect(x, 0.21, x + 0.30, 0.57, 0.03, kRelayBlue));
        s.push_back(RoundedRect(x + 0.05, 0.29, x + 0.25, 0.36, 0.01, kLabelWhite));
    }
    // Status LEDs between the relays.
    s.push_back(Circle(0.50, 0.30, 0.045, kLedRed));
    s.push_back(Circle(0.50, 0.47, 0.045, kLedGreen));
    // Screw terminal block along the bottom edge.
    s.push_back(RoundedRect(0.13, 0.63, 0.87, 0.80, 0.02, kTerminalBlock));
    // Four screws spaced across the terminal block, centred on its middle height of (0.63 + 0.80)
    // / 2 = 0.715.
    for (double x : {0.22, 0.41, 0.59, 0.78})
        s.push_back(Circle(x, 0.715, 0.055, kScrewSilver));
    return s;
}

std::vector<Shape> ToggleSwitchMotif() {
    std::vector<Shape> s;
    s.push_back(RoundedRect(0.04, 0.04, 0.96, 0.96, 0.18, kSlateEdge));
    s.push_back(RoundedRect(0.08, 0.08, 0.92, 0.92, 0.15, kSlate));
    // A switch in its "on" position: green track, knob to the right, mark on the left.
    s.push_back(RoundedRect(0.14, 0.34, 0.86, 0.66, 0.16, kTrackOn));
    s.push_back(RoundedRect(0.27, 0.45, 0.31, 0.55, 0.015, kMarkOn));
    // The knob's radius of 0.13 sits inside the track's half-height of 0.16, leaving 0.03 above
    // and below.
    s.push_back(Circle(0.70, 0.50, 0.13, kKnob));
    return s;
}
