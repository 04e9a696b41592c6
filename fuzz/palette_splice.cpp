// Fuzzes the palette-pattern splice: the first input byte splits the rest into the palette entry and the
// pattern; an accepted splice is exactly pattern[0, L) + palette[1, end) + pattern[L, end).
#include <cstdlib>
#include <cstring>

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
    if (std::memcmp(out->data(), pattern.data(), at) != 0 ||
        std::memcmp(out->data() + at, palette.data() + 1, palette.size() - 1) != 0 ||
        std::memcmp(out->data() + at + palette.size() - 1, pattern.data() + at, pattern.size() - at) != 0)
        std::abort();
    return 0;
}
