// A rectangle of four integer edges, used for animation hit rectangles and selection-list areas.
#pragma once

#include <cstdint>

namespace tamago {

struct EdgeRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    friend bool operator==(const EdgeRect&, const EdgeRect&) = default;
};

}  // namespace tamago
