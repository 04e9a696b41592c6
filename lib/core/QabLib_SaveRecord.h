// The plain save record: best score, then the flag words, all big-endian int32, in a fixed 8192 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "lib/core/QabLib_GSystem.h"

namespace tamago {

struct QabSaveRecord {
    static constexpr int SIZE = 8192;
    static constexpr int FLAG_WORDS = 100;
    int32_t score = 0;  // taken as stored; range checks are the progress store's
    std::array<int32_t, FLAG_WORDS> flags{};
};

// Bytes beyond the end of a short record read as zero.
QabSaveRecord parseSaveRecord(std::span<const uint8_t> plain);
QabBytes buildSaveRecord(const QabSaveRecord& record);

// The load sequence over a file's bytes: placed into a zeroed record-sized buffer (a longer file is
// cut, a shorter one leaves zeros), decrypted whole, then parsed.
QabSaveRecord decodeSaveFile(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes);
// The save sequence's bytes: the record built and encrypted whole (SIZE bytes).
QabBytes encodeSaveFile(const QabSaveKeySettings& keys, const QabSaveRecord& record);

// The same with the system object's build settings.
inline QabSaveRecord decodeSaveFile(QabLib_GSystem& system, std::span<const uint8_t> fileBytes) {
    return decodeSaveFile(system.saveKeySettings(), fileBytes);
}
inline QabBytes encodeSaveFile(QabLib_GSystem& system, const QabSaveRecord& record) {
    return encodeSaveFile(system.saveKeySettings(), record);
}

}  // namespace tamago
