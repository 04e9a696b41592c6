// The library's resource packs, parsed: the numbered format and the named format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamago {

// A declared length is outside input and sizes an allocation; no asset comes near this. Packs and
// declared data lengths beyond it are refused.
inline constexpr size_t kQabPackMaxBytes = size_t{64} << 20;

struct QabPackContents {
    std::vector<uint8_t> data;                      // the data area, `declared` bytes long
    std::vector<std::array<int32_t, 2>> pos;        // per entry: offset in the data area, length (unchecked)
    std::optional<std::vector<std::string>> names;  // named format only
    int32_t declared = 0;
};

// None, with `why` set, when a header, table or data area runs past the end of the bytes, or the
// numbered format's data area is longer than its declared length.
std::optional<QabPackContents> parseQabPackNumbered(std::span<const uint8_t> buffer, std::string& why);
std::optional<QabPackContents> parseQabPackNamed(std::span<const uint8_t> buffer, std::string& why);

}  // namespace tamago
