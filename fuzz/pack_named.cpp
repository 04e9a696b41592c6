// Fuzzes the named resource pack reader: what it accepts has one name per entry and its declared data.
#include <cstdlib>

#include "lib/core/QabPack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const auto pack = tamago::parseQabPackNamed(std::span<const uint8_t>(data, size), why);
    if (!pack) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (!pack->names || pack->names->size() != pack->pos.size()) std::abort();
    if (pack->declared < 0 || pack->data.size() != static_cast<size_t>(pack->declared)) std::abort();
    return 0;
}
