// The plain save record: best score, then the flag words, all big-endian int32, in a fixed 8192 bytes;
// and the one codec between it and the save file's bytes, shared by the game, the fuzzer and the bench.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

// Which values a save can write: the best score's range and, per flag word, the bits a save may set.
// The default admits every value; a game narrows it to what it saves, so that noise is told apart.
struct QabSaveFieldRule {
    int32_t scoreMin = INT32_MIN, scoreMax = INT32_MAX;
    std::array<uint32_t, QabSaveRecord::FLAG_WORDS> flagBits = [] {
        std::array<uint32_t, QabSaveRecord::FLAG_WORDS> all{};
        all.fill(~uint32_t{0});
        return all;
    }();
};

// What a save file's bytes can vouch for. A genuine file is exactly SIZE bytes, decrypts to zeros
// outside the fields and to values the rule admits; anything else is damaged. A CBC block decrypts
// right when it and the one before it are whole and unchanged, and a changed cipher block turns its
// own plain block to noise and flips bits in the next one. So a plain block is sound when it is whole
// and holds no bit a save never sets, and a field is taken when its block and the block before it are
// sound; every other field reads as zero. (The best score is no witness: any value may stand there,
// and the three flag words beside it judge its block; one out of the rule's range still marks the
// file damaged.)
struct QabSaveFileReading {
    QabSaveRecord record;
    bool damaged = false;
    // Why it is damaged, completing "the save file ...": "is 0 bytes long, not 8192", ...; "" when genuine.
    std::string why;
    bool vouchesForAll = true;  // whether every field came from the file
    bool fromPrevious = false;  // whether some came from the previous generation
};
// With the previous generation (the save before the last, as it was written), a field the file no longer
// vouches for is taken from it where it vouches for it, and a block whose only fault is the damaged
// block before it is read right when the previous generation held that block unchanged.
QabSaveFileReading readSaveFileBytes(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes,
                                     const QabSaveFieldRule& rule = {},
                                     std::optional<std::span<const uint8_t>> previous = std::nullopt);

// readSaveFileBytes(...).record: a genuine file's record as stored.
QabSaveRecord decodeSaveFile(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes);
// The save sequence's bytes: the record built and encrypted whole (SIZE bytes).
QabBytes encodeSaveFile(const QabSaveKeySettings& keys, const QabSaveRecord& record);

// The same with the system object's build settings.
inline QabSaveFileReading readSaveFileBytes(QabLib_GSystem& system, std::span<const uint8_t> fileBytes,
                                            const QabSaveFieldRule& rule = {}) {
    return readSaveFileBytes(system.saveKeySettings(), fileBytes, rule);
}
inline QabSaveRecord decodeSaveFile(QabLib_GSystem& system, std::span<const uint8_t> fileBytes) {
    return decodeSaveFile(system.saveKeySettings(), fileBytes);
}
inline QabBytes encodeSaveFile(QabLib_GSystem& system, const QabSaveRecord& record) {
    return encodeSaveFile(system.saveKeySettings(), record);
}

}  // namespace tamago
