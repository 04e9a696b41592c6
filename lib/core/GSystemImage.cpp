// Images made by the system object: decoded picture bytes, pack entries, named textures and the
// palette splice that shows one pattern in several colourings.
#include <algorithm>

#include "engine/Engine.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Image.h"
#include "lib/core/QabPalette.h"

namespace tamago {

// Turns picture bytes into uploaded textures wrapped in images. Bytes come from a caller's buffer,
// from an entry of a loaded resource slot, from a named resource under "texture/", or from a
// palette and a pattern spliced together. Slot entries are bounds-checked by resourceEntry before
// their bytes are touched, and the buffer, slot and palette routes all end in the same
// createImage. Failures generally give a null result with the reason in lastError_, so a pack must
// be loaded into its slot before images are asked of it.
int32_t QabLib_Image::getTexSize(int32_t baseSize) {
    // Doubles from 16 until the size fits, stopping at 2048: 100 gives 128, 0 gives 16, and 3000
    // gives 2048, which is smaller than what was asked for.
    int32_t size = 16;
    while (size < baseSize && size < 2048) size *= 2;
    return size;
}

// Records the reason and yields the null image together, so each failure path is a single return.
std::shared_ptr<QabLib_Image> QabLib_GSystem::noImage(std::string why) {
    lastError_ = std::move(why);
    return nullptr;
}

std::shared_ptr<QabLib_Image> QabLib_GSystem::createImage(std::span<const uint8_t> buffer, int index,
                                                          int size) {
    // The signs are tested first because the casts would turn a negative value into a huge one.
    // The sum is then made in size_t, where two large ints do not overflow as they could in int.
    // Index 10 with size 20 needs a buffer of at least 30 bytes.
    if (index < 0 || size < 0 || static_cast<size_t>(index) + static_cast<size_t>(size) > buffer.size())
        return noImage("createImage: bytes " + std::to_string(index) + "+" + std::to_string(size) +
                       " lie outside a buffer of " + std::to_string(buffer.size()));
    const auto decoded = engine_.graphics().decode(buffer.subspan(size_t(index), size_t(size)));
    if (!decoded || decoded->empty()) return noImage("createImage: the bytes are not a picture");
    auto texture = engine_.graphics().upload(*decoded);
    if (!texture) return noImage("createImage: the picture could not be uploaded");
    lastError_.clear();
    return std::make_shared<QabLib_Image>(std::move(texture));
}

// The fourth argument is ignored; the result is that of the three-argument form.
std::shared_ptr<QabLib_Image> QabLib_GSystem::createImage(std::span<const uint8_t> buffer, int index,
                                                          int size, int) {
    return createImage(buffer, index, size);
}

// Returns the offset and length of an entry only when its slot is loaded and its whole range lies
// inside the slot's data. Callers rely on this to dereference resourceData and cut subspans
// without checks of their own.
std::optional<std::array<int32_t, 2>> QabLib_GSystem::resourceEntry(int resdevNumber, int dataNumber) const {
    if (!validSlot(resdevNumber) || !resourceData[size_t(resdevNumber)]) return std::nullopt;
    if (dataNumber < 0 || dataNumber >= resourceNumber[size_t(resdevNumber)] ||
        size_t(dataNumber) >= resourcePos[size_t(resdevNumber)].size())
        return std::nullopt;
    const auto entry = resourcePos[size_t(resdevNumber)][size_t(dataNumber)];
    const auto& data = *resourceData[size_t(resdevNumber)];
    // The sum is widened to 64 bits so that a large offset plus length cannot wrap and pass. An
    // entry {100, 50} needs at least 150 bytes of data.
    if (entry[0] < 0 || entry[1] < 0 || int64_t(entry[0]) + entry[1] > int64_t(data.size()))
        return std::nullopt;
    return entry;
}

std::shared_ptr<QabLib_Image> QabLib_GSystem::createResImage(int resnum, int datanum) {
    const auto entry = resourceEntry(resnum, datanum);
    if (!entry)
        return noImage("createResImage: slot " + std::to_string(resnum) + " has no entry " +
                       std::to_string(datanum));
    return createImage(*resourceData[size_t(resnum)], (*entry)[0], (*entry)[1]);
}

std::shared_ptr<Texture> QabLib_GSystem::createRes2DIDImage(std::string_view fileName) {
    const std::string path = "texture/" + std::string(fileName);
    const auto bytes = engine_.resources().read(path);
    if (!bytes) {
        lastError_ = "no picture resource " + path;
        return nullptr;
    }
    const auto decoded = engine_.graphics().decode(*bytes);
    if (!decoded || decoded->empty()) {
        lastError_ = path + " is not a picture";
        return nullptr;
    }
    auto texture = engine_.graphics().upload(*decoded);
    if (texture) lastError_.clear();
    return texture;
}

// Callers must tell two failures apart: a missing resource gives a non-null image without a
// texture, and one that cannot be made into a texture gives null. The read here serves only to
// detect the missing case, since createRes2DIDImage returns null for both and reads the bytes
// again itself.
std::shared_ptr<QabLib_Image> QabLib_GSystem::createResIDImage(std::string_view fileName) {
    const std::string path = "texture/" + std::string(fileName);
    if (!engine_.resources().read(path)) {
        lastError_ = "no picture resource " + path;
        return std::make_shared<QabLib_Image>();  // found nothing: an empty image
    }
    auto texture = createRes2DIDImage(fileName);
    if (!texture) return nullptr;  // there, but not a picture: a failure while loading
    return std::make_shared<QabLib_Image>(std::move(texture));
}

std::optional<QabBytes> QabLib_GSystem::splicePalettePattern(std::span<const uint8_t> palette,
                                                             std::span<const uint8_t> pattern,
                                                             std::string* error) {
    return spliceQabPalette(palette, pattern, error);
}

// The palette and the pattern may lie in different slots, so each is looked up and reported
// separately.
std::shared_ptr<QabLib_Image> QabLib_GSystem::createPalPatImage(int palFile, int palNum, int patFile,
                                                                int patNum) {
    const auto pal = resourceEntry(palFile, palNum);
    const auto pat = resourceEntry(patFile, patNum);
    if (!pal)
        return noImage("createPalPatImage: slot " + std::to_string(palFile) + " has no palette entry " +
                       std::to_string(palNum));
    if (!pat)
        return noImage("createPalPatImage: slot " + std::to_string(patFile) + " has no pattern entry " +
                       std::to_string(patNum));
    const auto palBytes = std::span<const uint8_t>(*resourceData[size_t(palFile)])
                              .subspan(size_t((*pal)[0]), size_t((*pal)[1]));
    const auto patBytes = std::span<const uint8_t>(*resourceData[size_t(patFile)])
                              .subspan(size_t((*pat)[0]), size_t((*pat)[1]));
    std::string why;
    auto composed = splicePalettePattern(palBytes, patBytes, &why);
    if (!composed) return noImage("createPalPatImage: " + why);
    // The spliced picture is held in the object while it is decoded, and the next successful
    // splice overwrites it.
    exBuffer[0] = std::move(*composed);
    return createImage(exBuffer[0], 0, int(exBuffer[0].size()));
}

// Releases the image object itself, so everyone sharing it is affected. The caller's pointer stays
// set, and null is ignored.
void QabLib_GSystem::freeImage(const std::shared_ptr<QabLib_Image>& image) {
    if (image) image->release();
}

}  // namespace tamago
