// Palette-pattern pairs: an RGBA picture reduced to a few key colours (with soft edges kept as alpha
// levels), written as an indexed PNG whose palette chunk is cut out into a separate entry, so that
// one pattern can be shown in several colourings (the library splices a palette back in at byte 0's
// offset, which is 33, just after the PNG header).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tamago::qabanim {

using Rgb8 = std::array<uint8_t, 3>;

// RGBA rows from the top, 4 bytes a pixel.
struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

struct PalettePattern {
    std::vector<uint8_t> pattern;  // the PNG without its PLTE chunk
    std::vector<uint8_t> palette;  // offset byte, then the PLTE chunk (length, type, data, CRC)
};

// Maps every pixel to the nearest key colour and one of 15 alpha levels (alpha 0 is index 0) and
// encodes an 8-bit indexed PNG. Throws std::invalid_argument for no keys, more than 16, or an empty
// picture.
std::vector<uint8_t> encodeIndexed(const Rgba& picture, const std::vector<Rgb8>& keys);
// An indexed PNG (as made by encodeIndexed) split into its pattern and the palette of `colours`
// (one per key, in key order).
PalettePattern splitPalette(const std::vector<uint8_t>& indexedPng, const std::vector<Rgb8>& colours);
// "#rrggbb" -> colour; throws std::invalid_argument.
Rgb8 parseColour(const std::string& text);

}  // namespace tamago::qabanim
