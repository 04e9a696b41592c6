// Small picture helpers for pixel checks: a colour, reading one pixel, comparing within a tolerance,
// and a picture of one colour.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>

#include "engine/Render.h"

namespace tamago::test {

struct Rgb {
    int r, g, b;
    friend bool operator==(Rgb, Rgb) = default;
};

inline std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline Rgb pixel(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2]};
}

// Within a few steps per channel: filtering and colour rounding differ by a unit or two.
inline ::testing::AssertionResult near(Rgb actual, Rgb expected, int tolerance = 3) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    std::ostringstream os;
    os << "got " << actual << ", expected " << expected;
    return ::testing::AssertionFailure() << os.str();
}

inline Image solid(int w, int h, Rgb c, int alpha = 255) {
    Image img = Image::blank(w, h, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = uint8_t(alpha);
        }
    return img;
}

}  // namespace tamago::test
