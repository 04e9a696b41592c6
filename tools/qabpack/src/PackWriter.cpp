// Pack writer: header, entry table and data area, all integers big-endian.
#include "tools/qabpack/src/PackWriter.h"

#include <stdexcept>

#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabPack.h"

namespace tamago::qabpack {

namespace {

// Builds a complete pack in memory from a list of entries. Both writers check the count and the
// data total first, then write their header, the table and the data, and pass the result through
// checkSize last. The numbered header is a 4-byte data length and a 2-byte count; the named one
// puts the count first, then the names, then the length. putTable and putData must walk the
// entries in the same order, since the offsets rest on it.
void put(std::vector<uint8_t>& out, int64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// Sums in 64 bits so the total cannot wrap before it is compared with the largest value the 4-byte
// length field takes here.
int32_t dataLength(const std::vector<Entry>& entries) {
    int64_t total = 0;
    for (const auto& e : entries) total += static_cast<int64_t>(e.bytes.size());
    if (total > INT32_MAX) throw std::invalid_argument("pack data larger than 2 GiB");
    return static_cast<int32_t>(total);
}

// The count is stored in two bytes; a larger one would lose its high bits in put.
void checkCount(const std::vector<Entry>& entries) {
    if (entries.size() > 0xFFFF) throw std::invalid_argument("more than 65535 entries");
}

// The library refuses anything larger, so writing it would only defer the failure to the load.
std::vector<uint8_t> checkSize(std::vector<uint8_t> pack, int64_t declared) {
    if (pack.size() > kQabPackMaxBytes || static_cast<uint64_t>(declared) > kQabPackMaxBytes)
        throw std::invalid_argument("pack larger than the 64 MiB the library reads");
    return pack;
}

void putTable(std::vector<uint8_t>& out, const std::vector<Entry>& entries) {
    // Offsets count from the start of the data area: entries of 3 and 5 bytes get the pairs (0, 3)
    // and (3, 5).
    int64_t offset = 0;
    for (const auto& e : entries) {
        put(out, offset, 4);
        put(out, static_cast<int64_t>(e.bytes.size()), 4);
        offset += static_cast<int64_t>(e.bytes.size());
    }
}

void putData(std::vector<uint8_t>& out, const std::vector<Entry>& entries) {
    for (const auto& e : entries) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
}

}  // namespace

std::vector<uint8_t> writeNumbered(const std::vector<Entry>& entries, std::optional<int32_t> declaredLength) {
    checkCount(entries);
    const int32_t length = dataLength(entries);
    if (declaredLength && *declaredLength < length)
        throw std::invalid_argument("declared data length shorter than the data");
    std::vector<uint8_t> out;
    put(out, declaredLength.value_or(length), 4);
    put(out, static_cast<int64_t>(entries.size()), 2);
    putTable(out, entries);
    putData(out, entries);
    return checkSize(std::move(out), declaredLength.value_or(length));
}

std::vector<uint8_t> writeNamed(const std::vector<Entry>& entries) {
    checkCount(entries);
    const int32_t length = dataLength(entries);
    std::vector<uint8_t> out;
    put(out, static_cast<int64_t>(entries.size()), 2);
    for (const auto& e : entries) {
        // The limit applies to the converted name, because its Shift-JIS byte count is what goes
        // into the one-byte length.
        const auto name = QabLib_GSystem::returnShiftJisBytes(e.name);
        if (name.size() > 255)
            throw std::invalid_argument("entry name \"" + e.name + "\" longer than 255 bytes");
        put(out, static_cast<int64_t>(name.size()), 1);
        out.insert(out.end(), name.begin(), name.end());
    }
    put(out, length, 4);
    putTable(out, entries);
    putData(out, entries);
    return checkSize(std::move(out), length);
}

}  // namespace tamago::qabpack
