// Fuzzes the numbered resource pack reader: what it accepts must have a data area of its declared size.
#include <cstdlib>

#include "lib/core/QabPack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const auto pack = tamago::parseQabPackNumbered(std::span<const uint8_t>(data, size), why);
    if (!pack) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (pack->names || pack->declared < 0 || pack->data.size() != static_cast<size_t>(pack->declared))
        std::abort();
    if (size < 6 + 8 * pack->pos.size() || size - 6 - 8 * pack->pos.size() > pack->data.size()) std::abort();
    return 0;
}
