// A rectangle of four edges, as the library's layout and hit-testing code passes it around.
#pragma once

#include <cstdint>

namespace tamago {

struct EdgeRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const EdgeRect&) const = default;
};

}  // namespace tamago
