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

namespace {

// A file's bytes in a zeroed record-sized buffer (a longer file cut, a shorter one padded), as the load
// sequence has always taken them, with the blocks it holds whole.
QabBytes recordSized(std::span<const uint8_t> bytes) {
    QabBytes buffer(QabSaveRecord::SIZE, 0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size()), buffer.begin());
    return buffer;
}

bool soundBlock(const uint8_t* plain, const uint8_t* bits) {
    for (size_t i = 0; i < kBlock; ++i)
        if (plain[i] & ~bits[i]) return false;
    return true;
}

}  // namespace

QabSaveFileReading readSaveFileBytes(const QabSaveKeySettings& keys, std::span<const uint8_t> fileBytes,
                                     const QabSaveFieldRule& rule,
                                     std::optional<std::span<const uint8_t>> previous) {
    constexpr size_t size = QabSaveRecord::SIZE;
    constexpr size_t blocks = size / kBlock;
    const QabBytes buffer = recordSized(fileBytes);
    const size_t present = std::min(fileBytes.size(), size);
    const QabBytes plain = qabAesTransform(keys, buffer, false);
    const auto bits = settableBits(rule);

    // A block whose plain is sound had its cipher block whole and unchanged.
    std::array<bool, blocks> intact{};
    for (size_t b = 0; b < blocks; ++b)
        intact[b] = (b + 1) * kBlock <= present && soundBlock(&plain[b * kBlock], &bits[b * kBlock]);
    const bool strayBits =
        !std::all_of(intact.begin(), intact.begin() + present / kBlock, [](bool s) { return s; });

    // The previous generation vouches for its blocks by the same rule.
    std::array<bool, blocks> previousVouches{};
    QabBytes previousPlain;
    if (previous) {
        const size_t had = std::min(previous->size(), size);
        previousPlain = qabAesTransform(keys, recordSized(*previous), false);
        bool before = true;
        for (size_t b = 0; b < blocks; ++b) {
            const bool sound =
                (b + 1) * kBlock <= had && soundBlock(&previousPlain[b * kBlock], &bits[b * kBlock]);
            previousVouches[b] = sound && before;
            before = sound;
        }
    }

    enum class From { File, Previous, None };
    std::array<From, blocks> from{};
    QabBytes taken(size, 0);
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t* block = &taken[b * kBlock];
        std::copy_n(&plain[b * kBlock], kBlock, block);
        bool fromFile = intact[b] && (b == 0 || intact[b - 1]);
        if (!fromFile && b > 0 && (b + 1) * kBlock <= present && !intact[b - 1] &&
            from[b - 1] == From::Previous) {
            // The cipher block before this one is damaged, but its plain is known from the previous
            // generation: encrypted again, it gives the cipher block the file had there, and this block
            // decrypts against it. Only a right guess yields a sound block.
            const QabBytes again = qabAesTransform(keys, std::span(taken).first(b * kBlock), true);
            uint8_t mended[kBlock];
            for (size_t i = 0; i < kBlock; ++i)
                mended[i] =
                    plain[b * kBlock + i] ^ buffer[(b - 1) * kBlock + i] ^ again[(b - 1) * kBlock + i];
            if (soundBlock(mended, &bits[b * kBlock])) {
                std::copy_n(mended, kBlock, block);
                intact[b] = true;
                fromFile = true;
            }
        }
        if (fromFile) {
            from[b] = From::File;
        } else if (previousVouches[b]) {
            from[b] = From::Previous;
            std::copy_n(&previousPlain[b * kBlock], kBlock, block);
        } else {
            from[b] = From::None;
            std::fill_n(block, kBlock, uint8_t{0});
        }
    }

    QabSaveFileReading out;
    out.record = parseSaveRecord(taken);  // a word never straddles blocks
    for (size_t o = 0; o < QabSaveRecord::FIELDS_END; o += kBlock) {
        out.vouchesForAll = out.vouchesForAll && from[o / kBlock] == From::File;
        out.fromPrevious = out.fromPrevious || from[o / kBlock] == From::Previous;
    }
    const bool strayScore =
        from[0] == From::File && (out.record.score < rule.scoreMin || out.record.score > rule.scoreMax);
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
