// Readers of the library's two resource pack formats, checked against the end of their bytes.
#include "lib/core/QabPack.h"

#include <algorithm>

#include "lib/core/QabLib_GSystem.h"

namespace tamago {

namespace {

// Bounds-checked cursor over a pack's bytes; any read past the end marks the pack malformed.
struct Reader {
    std::span<const uint8_t> bytes;
    size_t at = 0;

    // Subtracting from the size avoids the overflow that at + n could suffer with a huge n. It
    // relies on `at` never passing the end, so a has() check has to come before every advance of
    // the cursor.
    bool has(size_t n) const { return n <= bytes.size() - at; }
    int64_t big(int n) {
        int64_t v = QabLib_GSystem::ConnectReadL(bytes, static_cast<int>(at), n);
        at += static_cast<size_t>(n);
        return v;
    }
    // Going through uint32_t keeps the low 32 bits as a signed value: bytes FF FF FF FF become -1.
    // Both parsers must therefore test lengths for being negative.
    int32_t int32() { return static_cast<int32_t>(static_cast<uint32_t>(big(4))); }
};

std::nullopt_t fail(std::string& why, const char* what) {
    why = what;
    return std::nullopt;
}

}  // namespace

std::optional<QabPackContents> parseQabPackNumbered(std::span<const uint8_t> buffer, std::string& why) {
    Reader r{buffer};
    // The cap also keeps every cursor position within int, which big() casts it to.
    if (buffer.size() > kQabPackMaxBytes) return fail(why, "larger than any pack this library reads");
    if (!r.has(6)) return fail(why, "header runs past the end");
    QabPackContents p;
    p.declared = r.int32();
    const auto count = static_cast<size_t>(r.big(2));
    if (p.declared < 0 || static_cast<size_t>(p.declared) > kQabPackMaxBytes)
        return fail(why, "declared data length out of range");
    if (!r.has(8 * count)) return fail(why, "entry table runs past the end");
    p.pos.resize(count);
    // A braced list is evaluated left to right, so the offset is read before the length.
    for (auto& e : p.pos) e = {r.int32(), r.int32()};
    const size_t rest = buffer.size() - r.at;
    // A short data area is accepted and its tail stays zero: 100 declared with 60 bytes left gives
    // those 60, then 40 zeros. A longer one would overrun the copy below.
    if (rest > static_cast<size_t>(p.declared)) return fail(why, "data area longer than its declared length");
    p.data.assign(static_cast<size_t>(p.declared), 0);
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(r.at), buffer.end(), p.data.begin());
    return p;
}

std::optional<QabPackContents> parseQabPackNamed(std::span<const uint8_t> buffer, std::string& why) {
    Reader r{buffer};
    if (buffer.size() > kQabPackMaxBytes) return fail(why, "larger than any pack this library reads");
    if (!r.has(2)) return fail(why, "header runs past the end");
    QabPackContents p;
    const auto count = static_cast<size_t>(r.big(2));
    p.names.emplace();
    p.names->reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (!r.has(1)) return fail(why, "name table runs past the end");
        const auto length = static_cast<size_t>(r.big(1));
        if (!r.has(length)) return fail(why, "name table runs past the end");
        // The length counts bytes in the pack, so the cursor moves by it and not by the size of
        // the converted string.
        p.names->push_back(QabLib_GSystem::pri_byteShiftJis(buffer.subspan(r.at, length)));
        r.at += length;
    }
    // Here the declared length follows the names: with 3 entries, 4 + 8 * 3 = 28 bytes must
    // remain.
    if (!r.has(4 + 8 * count)) return fail(why, "entry table runs past the end");
    p.declared = r.int32();
    p.pos.resize(count);
    for (auto& e : p.pos) e = {r.int32(), r.int32()};
    // Unlike the numbered format, the declared data must be present in full, while bytes after it
    // are ignored.
    if (p.declared < 0 || !r.has(static_cast<size_t>(p.declared)))
        return fail(why, "data area runs past the end");
    const auto from = buffer.begin() + static_cast<std::ptrdiff_t>(r.at);
    p.data.assign(from, from + p.declared);
    return p;
}

}  // namespace tamago
