// Resource packs in the 30 slots: the numbered format, the named format, lookups and copies.
#include <algorithm>

#include "engine/Engine.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabPack.h"

namespace tamago {

// Loads resource packs into numbered slots and hands out their entries by number or by name. A
// file is read from under "bin/", parsed by the reader for its format, and spread over several
// per-slot arrays that setPack fills and resFree empties together. Loading returns 1 on success, 0
// when the file or pack is refused with a reason in lastError_, and -1 for an invalid slot, which
// leaves lastError_ untouched.
std::optional<QabBytes> QabLib_GSystem::getLoadResourceBuffer(std::string_view fileName) const {
    return engine_.resources().read("bin/" + std::string(fileName));
}

int32_t QabLib_GSystem::loadResourceData(int resdevNumber, std::string_view fileName) {
    if (!validSlot(resdevNumber)) return -1;
    auto bytes = getLoadResourceBuffer(fileName);
    // A missing file is refused before setPack runs, so the slot keeps the pack it already held.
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
    return setPack(resdevNumber, buffer, parseQabPackNumbered);
}

int32_t QabLib_GSystem::setResourceData2(int resdevNumber, std::span<const uint8_t> buffer) {
    return setPack(resdevNumber, buffer, parseQabPackNamed);
}

int32_t QabLib_GSystem::setPack(int slot, std::span<const uint8_t> buffer,
                                std::optional<QabPackContents> (*parse)(std::span<const uint8_t>,
                                                                        std::string&)) {
    if (!validSlot(slot)) return -1;
    // The slot is emptied before parsing, so a malformed pack leaves it empty, not holding the old
    // contents. For the same reason `buffer` must not point into this slot's own data.
    resFree(slot);
    std::string why;
    auto parsed = parse(buffer, why);
    if (!parsed) return refuse(slot, "malformed pack: " + why);
    resourceFileSize[slot] = parsed->declared;
    // The count is taken before the next line moves `pos` away.
    resourceNumber[slot] = static_cast<int32_t>(parsed->pos.size());
    resourcePos[slot] = std::move(parsed->pos);
    resourceName[slot] = std::move(parsed->names);  // none for the numbered format
    resourceData[slot] = std::move(parsed->data);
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

// Gives the index that getResourceDataBuffer takes. With duplicate names the first one wins, and a
// slot without names, such as one loaded from the numbered format, gives -1.
int32_t QabLib_GSystem::getResouceDataNumber(int resdevNumber, std::string_view resDataName) const {
    if (!validSlot(resdevNumber) || !resourceName[resdevNumber]) return -1;
    const auto& names = *resourceName[resdevNumber];
    const auto it = std::find(names.begin(), names.end(), resDataName);
    return it == names.end() ? -1 : static_cast<int32_t>(it - names.begin());
}

// Returns a copy, which stays valid after the slot is freed or reloaded.
std::optional<QabBytes> QabLib_GSystem::getResourceDataBuffer(int resdevNumber, int dataNumber) const {
    if (!validSlot(resdevNumber) || !resourceData[resdevNumber]) return std::nullopt;
    if (dataNumber < 0 || dataNumber >= resourceNumber[resdevNumber]) return std::nullopt;
    const auto& data = *resourceData[resdevNumber];
    const auto [offset, length] = resourcePos[resdevNumber][static_cast<size_t>(dataNumber)];
    // Adding in 64 bits keeps a large offset and length from overflowing. Offset 10 with length 5
    // copies bytes 10 to 14 and needs 15 bytes of data.
    if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > static_cast<int64_t>(data.size()))
        return std::nullopt;
    return QabBytes(data.begin() + offset, data.begin() + offset + length);
}

}  // namespace tamago
