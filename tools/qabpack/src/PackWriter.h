// Writes the library's resource packs: the numbered format and the named format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamago::qabpack {

struct Entry {
    std::string name;  // UTF-8; stored in Shift-JIS by the named format, unused by the numbered one
    std::vector<uint8_t> bytes;
};

// Entries are laid out one after another in the data area, in the given order.
// `declaredLength` overrides the data-area length written in the header (it must not be shorter than
// the data; a longer one makes the reader zero-fill the tail).
std::vector<uint8_t> writeNumbered(const std::vector<Entry>& entries,
                                   std::optional<int32_t> declaredLength = {});
// Names longer than 255 Shift-JIS bytes, more than 65535 entries, or a pack or declared length the
// library would refuse (over 64 MiB) throw std::invalid_argument.
std::vector<uint8_t> writeNamed(const std::vector<Entry>& entries);

}  // namespace tamago::qabpack
