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

QabSaveFileReading readSaveFileBytes(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes) {
    constexpr size_t size = QabSaveRecord::SIZE;
    // As the load sequence has always done: the file's bytes in a zeroed record-sized buffer (a longer
    // file cut, a shorter one padded), decrypted whole.
    QabBytes buffer(size, 0);
    const size_t present = std::min(fileBytes.size(), size);
    std::copy_n(fileBytes.begin(), present, buffer.begin());
    const QabBytes plain = qabAesTransform(keys, buffer, false);

    QabSaveFileReading out;
    out.record = parseSaveRecord(plain);
    if (fileBytes.size() == size &&
        std::all_of(plain.begin() + QabSaveRecord::FIELDS_END, plain.end(), [](uint8_t b) { return b == 0; }))
        return out;

    out.damaged = true;
    if (fileBytes.size() != size)
        out.why = "is " + std::to_string(fileBytes.size()) + " bytes long, not " + std::to_string(size);
    const size_t whole = present / kBlock * kBlock;  // plain bytes that decrypted right
    const auto strayFrom = plain.begin() + QabSaveRecord::FIELDS_END;
    const auto strayTo =
        plain.begin() + static_cast<ptrdiff_t>(std::max<size_t>(whole, QabSaveRecord::FIELDS_END));
    if (std::any_of(strayFrom, strayTo, [](uint8_t b) { return b != 0; })) {
        out.why += std::string(out.why.empty() ? "" : " and ") + "holds bytes that no save writes";
        out.record = {};
        out.vouchesForAll = false;
        return out;
    }
    if (whole < static_cast<size_t>(QabSaveRecord::FIELDS_END)) {
        out.vouchesForAll = false;
        if (whole < 4) out.record.score = 0;
        for (size_t k = 0; k < QabSaveRecord::FLAG_WORDS; ++k)
            if (4 + 4 * k + 4 > whole) out.record.flags[k] = 0;
    }
    return out;
}

QabSaveRecord decodeSaveFile(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes) {
    return readSaveFileBytes(keys, fileBytes).record;
}

QabBytes encodeSaveFile(const QabSaveKeySettings& keys, const QabSaveRecord& record) {
    return qabAesTransform(keys, buildSaveRecord(record), true);
}

}  // namespace tamago
