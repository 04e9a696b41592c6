// Resource packs in the 30 slots: the numbered format, the named format, lookups and copies.
#include <algorithm>

#include "lib/core/QabLib_GSystem.h"
#include "platform/engine/Engine.h"

namespace tamago {

namespace {

// A declared length is outside input and sizes an allocation; no asset comes near this.
constexpr size_t kMaxPack = size_t{64} << 20;

// Bounds-checked cursor over a pack's bytes; any read past the end marks the pack malformed.
struct Reader {
    std::span<const uint8_t> bytes;
    size_t at = 0;

    bool has(size_t n) const { return n <= bytes.size() - at; }
    int64_t big(int n) {
        int64_t v = QabLib_GSystem::ConnectReadL(bytes, static_cast<int>(at), n);
        at += static_cast<size_t>(n);
        return v;
    }
    int32_t int32() { return static_cast<int32_t>(static_cast<uint32_t>(big(4))); }
};

std::nullopt_t fail(std::string& why, const char* what) {
    why = what;
    return std::nullopt;
}

struct Parsed {
    QabBytes data;
    std::vector<std::array<int32_t, 2>> pos;
    std::optional<std::vector<std::string>> names;
    int32_t declared = 0;
};

std::optional<Parsed> parseFirst(std::span<const uint8_t> buffer, std::string& why) {
    Reader r{buffer};
    if (buffer.size() > kMaxPack) return fail(why, "larger than any pack this library reads");
    if (!r.has(6)) return fail(why, "header runs past the end");
    Parsed p;
    p.declared = r.int32();
    const auto count = static_cast<size_t>(r.big(2));
    if (p.declared < 0 || static_cast<size_t>(p.declared) > kMaxPack)
        return fail(why, "declared data length out of range");
    if (!r.has(8 * count)) return fail(why, "entry table runs past the end");
    p.pos.resize(count);
    for (auto& e : p.pos) e = {r.int32(), r.int32()};
    const size_t rest = buffer.size() - r.at;
    if (rest > static_cast<size_t>(p.declared)) return fail(why, "data area longer than its declared length");
    p.data.assign(static_cast<size_t>(p.declared), 0);
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(r.at), buffer.end(), p.data.begin());
    return p;
}

std::optional<Parsed> parseSecond(std::span<const uint8_t> buffer, std::string& why) {
    Reader r{buffer};
    if (buffer.size() > kMaxPack) return fail(why, "larger than any pack this library reads");
    if (!r.has(2)) return fail(why, "header runs past the end");
    Parsed p;
    const auto count = static_cast<size_t>(r.big(2));
    p.names.emplace();
    p.names->reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (!r.has(1)) return fail(why, "name table runs past the end");
        const auto length = static_cast<size_t>(r.big(1));
        if (!r.has(length)) return fail(why, "name table runs past the end");
        p.names->push_back(QabLib_GSystem::pri_byteShiftJis(buffer.subspan(r.at, length)));
        r.at += length;
    }
    if (!r.has(4 + 8 * count)) return fail(why, "entry table runs past the end");
    p.declared = r.int32();
    p.pos.resize(count);
    for (auto& e : p.pos) e = {r.int32(), r.int32()};
    if (p.declared < 0 || !r.has(static_cast<size_t>(p.declared))) return fail(why, "data area runs past the end");
    const auto from = buffer.begin() + static_cast<std::ptrdiff_t>(r.at);
    p.data.assign(from, from + p.declared);
    return p;
}

}  // namespace

std::optional<QabBytes> QabLib_GSystem::getLoadResourceBuffer(std::string_view fileName) const {
    return engine_.resources().read("bin/" + std::string(fileName));
}

int32_t QabLib_GSystem::loadResourceData(int resdevNumber, std::string_view fileName) {
    if (!validSlot(resdevNumber)) return -1;
    auto bytes = getLoadResourceBuffer(fileName);
    if (!bytes) return refuse(resdevNumber, "no resource bin/" + std::string(fileName));
    return setResourceData(resdevNumber, *bytes);
}

int32_t QabLib_GSystem::loadResourceData2(int resdevNumber, std::string_view fileName) {
    if (!validSlot(resdevNumber)) return -1;
    auto bytes = getLoadResourceBuffer(fileName);
    if (!bytes) return refuse(resdevNumber, "no resource bin/" + std::string(fileName));
    return setResourceData2(resdevNumber, *bytes);
}

int32_t QabLib_GSystem::setResourceData(int resdevNumber, std::span<const uint8_t> buffer) {
    if (!validSlot(resdevNumber)) return -1;
    resFree(resdevNumber);
    std::string why;
    auto parsed = parseFirst(buffer, why);
    if (!parsed) return refuse(resdevNumber, "malformed pack: " + why);
    resourceFileSize[resdevNumber] = parsed->declared;
    resourceNumber[resdevNumber] = static_cast<int32_t>(parsed->pos.size());
    resourcePos[resdevNumber] = std::move(parsed->pos);
    resourceData[resdevNumber] = std::move(parsed->data);
    lastError_.clear();
    return 1;
}

int32_t QabLib_GSystem::setResourceData2(int resdevNumber, std::span<const uint8_t> buffer) {
    if (!validSlot(resdevNumber)) return -1;
    resFree(resdevNumber);
    std::string why;
    auto parsed = parseSecond(buffer, why);
    if (!parsed) return refuse(resdevNumber, "malformed pack: " + why);
    resourceFileSize[resdevNumber] = parsed->declared;
    resourceNumber[resdevNumber] = static_cast<int32_t>(parsed->pos.size());
    resourcePos[resdevNumber] = std::move(parsed->pos);
    resourceName[resdevNumber] = std::move(parsed->names);
    resourceData[resdevNumber] = std::move(parsed->data);
    lastError_.clear();
    return 1;
}

void QabLib_GSystem::resFree(int fileNumber) {
    if (!validSlot(fileNumber)) return;
    resourceData[fileNumber].reset();
    resourceNumber[fileNumber] = 0;
    resourcePos[fileNumber].clear();
    resourceFileSize[fileNumber] = 0;
    resourceName[fileNumber].reset();
}

int32_t QabLib_GSystem::getResouceDataNumber(int resdevNumber, std::string_view resDataName) const {
    if (!validSlot(resdevNumber) || !resourceName[resdevNumber]) return -1;
    const auto& names = *resourceName[resdevNumber];
    const auto it = std::find(names.begin(), names.end(), resDataName);
    return it == names.end() ? -1 : static_cast<int32_t>(it - names.begin());
}

std::optional<QabBytes> QabLib_GSystem::getResourceDataBuffer(int resdevNumber, int dataNumber) const {
    if (!validSlot(resdevNumber) || !resourceData[resdevNumber]) return std::nullopt;
    if (dataNumber < 0 || dataNumber >= resourceNumber[resdevNumber]) return std::nullopt;
    const auto& data = *resourceData[resdevNumber];
    const auto [offset, length] = resourcePos[resdevNumber][static_cast<size_t>(dataNumber)];
    if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > static_cast<int64_t>(data.size()))
        return std::nullopt;
    return QabBytes(data.begin() + offset, data.begin() + offset + length);
}

}  // namespace tamago
