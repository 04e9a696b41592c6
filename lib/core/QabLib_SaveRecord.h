// The plain save record: best score, then the flag words, all big-endian int32, in a fixed 8192 bytes;
// and the one codec between it and the save file's bytes, shared by the game, the fuzzer and the bench.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "lib/core/QabLib_GSystem.h"

namespace tamago {

struct QabSaveRecord {
    static constexpr int SIZE = 8192;
    static constexpr int FLAG_WORDS = 100;
    static constexpr int FIELDS_END = 4 + 4 * FLAG_WORDS;  // a genuine record is zero from here on
    int32_t score = 0;  // taken as stored; range checks are the progress store's
    std::array<int32_t, FLAG_WORDS> flags{};
};

// Bytes beyond the end of a short record read as zero.
QabSaveRecord parseSaveRecord(std::span<const uint8_t> plain);
QabBytes buildSaveRecord(const QabSaveRecord& record);

// What a save file's bytes can vouch for. A genuine file is exactly SIZE bytes and decrypts to zeros
// outside the fields; anything else is damaged. Of a damaged file only the fields in its complete
// leading 16-byte blocks are taken (a CBC block decrypts right when it and the one before it are
// whole), and nothing at all when a byte outside the fields is non-zero: such a file is not one this
// game wrote, and what its fields hold is noise. Fields not vouched for read as zero.
struct QabSaveFileReading {
    QabSaveRecord record;
    bool damaged = false;
    // Why it is damaged, completing "the save file ...": "is 0 bytes long, not 8192", ...; "" when genuine.
    std::string why;
    bool vouchesForAll = true;  // whether every field came from the file
};
QabSaveFileReading readSaveFileBytes(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes);

// readSaveFileBytes(...).record: a genuine file's record as stored.
QabSaveRecord decodeSaveFile(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes);
// The save sequence's bytes: the record built and encrypted whole (SIZE bytes).
QabBytes encodeSaveFile(const QabSaveKeySettings& keys, const QabSaveRecord& record);

// The same with the system object's build settings.
inline QabSaveFileReading readSaveFileBytes(QabLib_GSystem& system, std::span<const uint8_t> fileBytes) {
    return readSaveFileBytes(system.saveKeySettings(), fileBytes);
}
inline QabSaveRecord decodeSaveFile(QabLib_GSystem& system, std::span<const uint8_t> fileBytes) {
    return decodeSaveFile(system.saveKeySettings(), fileBytes);
}
inline QabBytes encodeSaveFile(QabLib_GSystem& system, const QabSaveRecord& record) {
    return encodeSaveFile(system.saveKeySettings(), record);
}

}  // namespace tamago
