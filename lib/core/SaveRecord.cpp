// Building and parsing the plain save record, and the whole encrypt/decrypt sequence around it,
// with the check that tells a genuine file from a damaged one.
#include <algorithm>

#include "lib/core/QabLib_SaveRecord.h"

namespace tamago {

namespace {
constexpr size_t kBlock = 16;
}

QabSaveRecord parseSaveRecord(std::span<const uint8_t> plain) {
    std::array<uint8_t, QabSaveRecord::FIELDS_END> head{};
    std::copy_n(plain.begin(), std::min(plain.size(), head.size()), head.begin());
    QabSaveRecord record;
    record.score = QabLib_GSystem::ConnectRead(head, 0, 4);
    for (int k = 0; k < QabSaveRecord::FLAG_WORDS; ++k)
        record.flags[static_cast<size_t>(k)] = QabLib_GSystem::ConnectRead(head, 4 + 4 * k, 4);
    return record;
}

QabBytes buildSaveRecord(const QabSaveRecord& record) {
    QabBytes plain(QabSaveRecord::SIZE, 0);
    QabLib_GSystem::ConnectWrite(record.score, plain, 0, 4);
    for (int k = 0; k < QabSaveRecord::FLAG_WORDS; ++k)
        QabLib_GSystem::ConnectWrite(record.flags[static_cast<size_t>(k)], plain, 4 + 4 * k, 4);
    return plain;
}

namespace {

// The bits a save may set in each byte of the plain record, by the rule: score bytes any, flag bytes
// as the rule's words, everything after the fields none.
std::array<uint8_t, QabSaveRecord::SIZE> settableBits(const QabSaveFieldRule& rule) {
    std::array<uint8_t, QabSaveRecord::SIZE> bits{};
    std::fill_n(bits.begin(), 4, uint8_t{0xFF});
    for (size_t k = 0; k < QabSaveRecord::FLAG_WORDS; ++k)
        for (size_t i = 0; i < 4; ++i)
            bits[4 + 4 * k + i] = static_cast<uint8_t>(rule.flagBits[k] >> (24 - 8 * i));
    return bits;
}

}  // namespace

QabSaveFileReading readSaveFileBytes(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes,
                                     const QabSaveFieldRule& rule) {
    constexpr size_t size = QabSaveRecord::SIZE;
    constexpr size_t blocks = size / kBlock;
    // As the load sequence has always done: the file's bytes in a zeroed record-sized buffer (a longer
    // file cut, a shorter one padded), decrypted whole.
    QabBytes buffer(size, 0);
    const size_t present = std::min(fileBytes.size(), size);
    std::copy_n(fileBytes.begin(), present, buffer.begin());
    const QabBytes plain = qabAesTransform(keys, buffer, false);

    const auto bits = settableBits(rule);
    std::array<bool, blocks> sound{};
    for (size_t b = 0; b < blocks; ++b) {
        sound[b] = (b + 1) * kBlock <= present;
        for (size_t i = b * kBlock; sound[b] && i < (b + 1) * kBlock; ++i)
            sound[b] = (plain[i] & ~bits[i]) == 0;
    }
    auto vouched = [&](size_t offset) {
        const size_t b = offset / kBlock;
        return sound[b] && (b == 0 || sound[b - 1]);
    };

    QabSaveFileReading out;
    const QabSaveRecord all = parseSaveRecord(plain);
    if (vouched(0)) out.record.score = all.score;
    for (size_t k = 0; k < QabSaveRecord::FLAG_WORDS; ++k)
        if (vouched(4 + 4 * k)) out.record.flags[k] = all.flags[k];  // a word never straddles blocks
    for (size_t o = 0; o < QabSaveRecord::FIELDS_END; o += 4)
        out.vouchesForAll = out.vouchesForAll && vouched(o);

    const bool strayBits =
        !std::all_of(sound.begin(), sound.begin() + present / kBlock, [](bool s) { return s; });
    const bool strayScore = vouched(0) && (all.score < rule.scoreMin || all.score > rule.scoreMax);
    if (fileBytes.size() != size)
        out.why = "is " + std::to_string(fileBytes.size()) + " bytes long, not " + std::to_string(size);
    if (strayBits || strayScore)
        out.why += std::string(out.why.empty() ? "" : " and ") + "holds bytes that no save writes";
    out.damaged = !out.why.empty();
    return out;
}

QabSaveRecord decodeSaveFile(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes) {
    return readSaveFileBytes(keys, fileBytes).record;
}

QabBytes encodeSaveFile(const QabSaveKeySettings& keys, const QabSaveRecord& record) {
    return qabAesTransform(keys, buildSaveRecord(record), true);
}

}  // namespace tamago
