// Fuzzes the length-prefixed Shift-JIS string reader at every position of the input.
#include <cstdlib>
#include <stdexcept>

#include "lib/core/QabLib_GSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    for (size_t pos = 0; pos <= size && pos < 64; ++pos) {
        try {
            const auto text = tamago::QabLib_GSystem::ConnectReadString(bytes, static_cast<int>(pos));
            if (text) {
                // Whatever was decoded must encode again without error.
                (void)tamago::QabLib_GSystem::returnShiftJisBytes(*text);
            }
        } catch (const std::out_of_range&) {
            if (pos + 2 <= size && pos + 2 + (size_t{bytes[pos]} << 8 | bytes[pos + 1]) <= size) std::abort();
        }
    }
    return 0;
}
