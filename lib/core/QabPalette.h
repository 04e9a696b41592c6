// The palette-pattern splice on its own (no engine): byte 0 of the palette entry is the offset in the
// pattern where the remaining palette bytes go.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamago {

// pattern[0, L) + palette[1, end) + pattern[L, end) with L = palette[0]. None, with `error` set, for an
// empty palette (no offset byte) or an offset beyond the pattern.
std::optional<std::vector<uint8_t>> spliceQabPalette(std::span<const uint8_t> palette,
                                                     std::span<const uint8_t> pattern, std::string* error);

}  // namespace tamago
