// Fuzzes the palette-pattern splice: the first input byte splits the rest into the palette entry and the
// pattern; an accepted splice is exactly pattern[0, L) + palette[1, end) + pattern[L, end).
#include <algorithm>
#include <cstdlib>
#include <span>

#include "lib/core/QabPalette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t cut = std::min<size_t>(data[0], size - 1);
    const std::span<const uint8_t> palette(data + 1, cut), pattern(data + 1 + cut, size - 1 - cut);
    std::string why;
    const auto out = tamago::spliceQabPalette(palette, pattern, &why);
    if (!out) {
        if (why.empty() || (!palette.empty() && palette[0] <= pattern.size())) std::abort();
        return 0;
    }
    const size_t at = palette[0];
    if (out->size() != pattern.size() + palette.size() - 1 || at > pattern.size()) std::abort();
    // Compared as ranges: an empty part may have no storage at all, which memcmp must never be given.
    const std::span<const uint8_t> got(*out);
    auto same = [](std::span<const uint8_t> a, std::span<const uint8_t> b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    if (!same(got.subspan(0, at), pattern.subspan(0, at)) ||
        !same(got.subspan(at, palette.size() - 1), palette.subspan(1)) ||
        !same(got.subspan(at + palette.size() - 1), pattern.subspan(at)))
        std::abort();
    return 0;
}
