// Building and parsing the plain save record, and the whole encrypt/decrypt sequence around it.
#include <algorithm>

#include "lib/core/QabLib_SaveRecord.h"

namespace tamago {

QabSaveRecord parseSaveRecord(std::span<const uint8_t> plain) {
    std::array<uint8_t, 4 + 4 * QabSaveRecord::FLAG_WORDS> head{};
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

QabSaveRecord decodeSaveFile(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes) {
    QabBytes buffer(QabSaveRecord::SIZE, 0);
    std::copy_n(fileBytes.begin(), std::min(fileBytes.size(), buffer.size()), buffer.begin());
    return parseSaveRecord(qabAesTransform(keys, buffer, false));
}

QabBytes encodeSaveFile(const QabSaveKeySettings& keys, const QabSaveRecord& record) {
    return qabAesTransform(keys, buildSaveRecord(record), true);
}

}  // namespace tamago
