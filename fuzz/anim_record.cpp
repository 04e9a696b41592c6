// Fuzzes the sprite animation record reader: a record it accepts must be safe to play and draw, every
// index that playing and drawing take staying inside its array.
#include <cstdlib>

#include "lib/core/QabAnimeRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the load scale and the offset the record starts at.
    const float scales[4] = {1, 2, 1.5f, 0.5f};
    const float scale = scales[data[0] & 3];
    const size_t offset = (data[0] >> 2) & 7;
    std::string why;
    const auto a =
        tamago::parseQabAnimeRecord(std::span<const uint8_t>(data + 1, size - 1), offset, scale, &why);
    if (!a) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (a->moduleData.size() != size_t(a->moduleCounter) * 4 ||
        a->frameData.size() != size_t(a->frameCounter) * 10 ||
        a->spriteData.size() != size_t(a->spriteCounter) * 4 ||
        a->actionData.size() != size_t(a->actionCounter) * 6 ||
        a->sequenceData.size() != size_t(a->sequenceCounter) || a->end > size - 1)
        std::abort();
    // Every step of every action names a frame; every frame's sprites exist and name modules.
    for (int act = 0; act < a->actionCounter; ++act) {
        const size_t first = uint16_t(a->actionData[size_t(act) * 6]),
                     len = size_t(a->actionData[size_t(act) * 6 + 1]);
        for (size_t step = first; step < first + len; ++step) {
            if (step >= a->sequenceData.size()) std::abort();
            const int frame = a->sequenceData[step];
            if (frame < 0 || frame >= a->frameCounter) std::abort();
            const size_t s0 = uint16_t(a->frameData[size_t(frame) * 10]),
                         n = size_t(a->frameData[size_t(frame) * 10 + 1]);
            for (size_t s = s0; s < s0 + n; ++s) {
                if (s >= size_t(a->spriteCounter)) std::abort();
                const int m = a->spriteData[s * 4];
                if (m < 0 || m >= a->moduleCounter) std::abort();
            }
        }
    }
    return 0;
}
