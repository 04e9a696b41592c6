// Composing one colouring of a pattern from its palette entry.
#include "lib/core/QabPalette.h"

namespace tamago {

// Palette {2, A, B} and pattern {p, q, r} give p, q, A, B, r: the offset byte itself is not
// copied.
std::optional<std::vector<uint8_t>> spliceQabPalette(std::span<const uint8_t> palette,
                                                     std::span<const uint8_t> pattern, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = "palette splice: " + std::move(why);
        return std::nullopt;
    };
    if (palette.empty()) return fail("the palette entry is empty (it needs its offset byte)");
    const size_t at = palette[0];
    // An offset equal to the pattern's size is allowed and puts the colours at the very end.
    if (at > pattern.size())
        return fail("offset " + std::to_string(at) + " lies beyond a pattern of " +
                    std::to_string(pattern.size()) + " bytes");
    std::vector<uint8_t> out;
    // The - 1 cannot wrap, because an empty palette was refused above.
    out.reserve(pattern.size() + palette.size() - 1);
    out.insert(out.end(), pattern.begin(), pattern.begin() + std::ptrdiff_t(at));
    out.insert(out.end(), palette.begin() + 1, palette.end());
    out.insert(out.end(), pattern.begin() + std::ptrdiff_t(at), pattern.end());
    return out;
}

}  // namespace tamago
