// A rectangle of four integer edges, as the library's sprite animations and selection lists use it.
#pragma once

#include <cstdint>

namespace tamago {

struct EdgeRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

}  // namespace tamago
