// Loading, querying and drawing record-based sprite animations.
#include "lib/core/QabLib_Animation.h"

#include <algorithm>
#include <cmath>

#include "lib/core/QabAnimeRecord.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/core/QabLib_Image.h"

namespace tamago {

// Loads a sprite animation record and its image, works out which frame is current and draws that
// frame's modules. load reads both packs and hands the record to SetAnimeData, which fills the
// flat arrays; currentFrame then turns the object's action number and timer into a frame for
// GetFlameRect and drawFrame. The record is scaled by animeScale while it is parsed, so the scale
// must be set before loading. The counters and arrays describe one record and must change
// together.
void QabLib_Animation::fastInit2() {
    QabLib_Object::fastInit2();
    dataNumber = imageNumber = 0;
    dataName.clear();
    imageName.clear();
    setImageNumber(1);
}

// The counters are zeroed with the arrays because setAnime, currentFrame and drawFrame check
// indices against the counters. The image and the load names stay.
void QabLib_Animation::freeAnime() {
    moduleExceptionCounter = moduleCounter = spriteCounter = frameCounter = actionCounter = sequenceCounter =
        0;
    moduleData.clear();
    moduleException.clear();
    frameData.clear();
    spriteData.clear();
    actionData.clear();
    sequenceData.clear();
    animeLoop.clear();
}

void QabLib_Animation::setLoadData(std::string_view _dataName, int32_t _dataNumber,
                                   std::string_view _imageName, int32_t _imageNumber) {
    dataName = _dataName;
    dataNumber = _dataNumber;
    imageName = _imageName;
    imageNumber = _imageNumber;
}

// Both packs pass through the same slot, one after the other. If the image fails after the record
// was read, the result is 0 but the new record stays in place.
int32_t QabLib_Animation::load(QabLib_GSystem& gSys, int slot) {
    auto fail = [&](std::string why) {
        lastError_ = std::move(why);
        return 0;
    };
    if (gSys.loadResourceData(slot, dataName) != 1)
        return fail("animation pack " + dataName + ": " + gSys.lastError());
    const auto entry = gSys.resourceEntry(slot, dataNumber);
    int32_t ok = 0;
    if (entry) {
        // The span starts at the pack's beginning and stops at the entry's end, so the offset
        // stays relative to the pack and parsing cannot run into the next entry. An entry at 100
        // of length 40 gives the first 140 bytes, parsed from 100.
        const auto bytes = std::span<const uint8_t>(*gSys.resourceData[size_t(slot)])
                               .first(size_t((*entry)[0] + (*entry)[1]));
        ok = SetAnimeData(bytes, size_t((*entry)[0]));
    } else {
        lastError_ = "animation pack " + dataName + " has no entry " + std::to_string(dataNumber);
    }
    // The span above points into the slot's data, so the slot is freed only after parsing.
    gSys.resFree(slot);
    // lastError_ already holds the reason, from SetAnimeData or the missing entry.
    if (!ok) return 0;
    if (gSys.loadResourceData(slot, imageName) != 1)
        return fail("image pack " + imageName + ": " + gSys.lastError());
    SetImage(gSys.createResImage(slot, imageNumber));
    gSys.resFree(slot);
    if (!getImage()) return fail("image pack " + imageName + ": " + gSys.lastError());
    lastError_.clear();
    return 1;
}

// The old record is cleared before parsing, so a refused one leaves the animation empty and not
// half replaced.
int32_t QabLib_Animation::SetAnimeData(std::span<const uint8_t> data, size_t offset) {
    freeAnime();
    auto parsed = parseQabAnimeRecord(data, offset, animeScale, &lastError_);
    if (!parsed) return 0;
    moduleData = std::move(parsed->moduleData);
    frameData = std::move(parsed->frameData);
    spriteData = std::move(parsed->spriteData);
    actionData = std::move(parsed->actionData);
    sequenceData = std::move(parsed->sequenceData);
    moduleExceptionCounter = parsed->moduleExceptionCounter;
    moduleCounter = parsed->moduleCounter;
    spriteCounter = parsed->spriteCounter;
    frameCounter = parsed->frameCounter;
    actionCounter = parsed->actionCounter;
    sequenceCounter = parsed->sequenceCounter;
    animeLoop.resize(size_t(actionCounter));
    // Each action's loop entry starts as its length in steps, the second of its six values; action
    // 2 reads index 13.
    for (size_t a = 0; a < animeLoop.size(); ++a) animeLoop[a] = actionData[a * 6 + 1];
    lastError_.clear();
    return 1;
}

int32_t QabLib_Animation::connectRead(std::span<const uint8_t> buffer, int pos, int readByte) {
    return QabLib_GSystem::ConnectRead(buffer, pos, readByte);
}

// A refused request changes nothing. Equal priority is accepted, and with no record loaded every
// action is refused because actionCounter is 0.
int32_t QabLib_Animation::setAnime(int32_t setA, bool loop, int32_t pri) {
    if (pri < nowPri || setA < 0 || setA >= actionCounter) return 0;
    return QabLib_Object::setAnime(setA, loop, pri);
}

// The parser has expanded repeat runs, so each timer count is one step: first step 12 with timer 3
// reads sequenceData[15].
int QabLib_Animation::currentFrame() const {
    if (animeNumber < 0 || animeNumber >= actionCounter || animeTimer < 0) return -1;
    const size_t step = size_t(uint16_t(actionData[size_t(animeNumber) * 6])) + size_t(animeTimer);
    if (step >= sequenceData.size()) return -1;
    const int frame = sequenceData[step];
    return frame >= 0 && frame < frameCounter ? frame : -1;
}

std::optional<EdgeRect> QabLib_Animation::GetFlameRect(int col) const {
    if (col < 0 || col > 1) return std::nullopt;
    const int frame = currentFrame();
    if (frame < 0) return std::nullopt;
    // The two hit rectangles follow the first sprite and count, so frame 3 with col 1 starts at
    // index 36.
    const int16_t* r = &frameData[size_t(frame) * 10 + 2 + size_t(col) * 4];
    if (r[0] == 0 || r[1] == 0) return std::nullopt;
    // Loading leaves hit rectangles unscaled, unlike modules and sprite offsets, so they are
    // scaled here: 5 at scale 1.5 gives 7.
    auto s = [&](int16_t v) { return int32_t(std::trunc(float(v) * animeScale)); };
    return EdgeRect{s(r[0]), s(r[1]), s(r[2]), s(r[3])};
}

// Draws the sprites in record order, so later ones land over earlier ones. bx and by are the
// frame's origin, to which each sprite's offset is added.
void QabLib_Animation::drawFrame(QabLib_Graphics& g, const QabLib_Image* img, float dx, float dy, float offX,
                                 float offY, float scale) {
    const float bx = dx - offX, by = dy - offY;
    const int frame = currentFrame();
    if (frame < 0) return;
    const int16_t* fd = &frameData[size_t(frame) * 10];
    const int first = uint16_t(fd[0]), count = fd[1];
    for (int s = first; s < first + count && s < spriteCounter; ++s) {
        const int16_t* sd = &spriteData[size_t(s) * 4];
        if (sd[0] < 0 || sd[0] >= moduleCounter) continue;
        const int16_t* m = &moduleData[size_t(sd[0]) * 4];
        const float sx = m[0], sy = m[1], sw = m[2], sh = m[3];
        float px = float(sd[1]) + bx, py = float(sd[2]) + by;
        int32_t flag = QabLib_Graphics::LEFT | QabLib_Graphics::TOP;
        switch (sd[3]) {
            case 0:
                break;
            case 1:
                // A mirrored sprite moves back by its module's width: x 10 with width 16 is drawn
                // from bx - 6. The vertical case does the same with the height.
                px -= sw, flag |= QabLib_Graphics::HFLIP;
                break;
            case 2:
                py -= sh, flag |= QabLib_Graphics::VFLIP;
                break;
            default:
                // Continues the sprite loop, so a sprite with another mirror code is skipped.
                continue;
        }
        // This scale comes on top of animeScale, which is already in the module sizes and offsets;
        // bx and by go along as the frame's origin.
        if (scale == 1)
            g.drawRegion(img, sx, sy, sw, sh, px, py, flag);
        else
            g.drawRelativeScaleRegion(img, sx, sy, sw, sh, px, py, flag, bx, by, scale);
    }
    // Not reached when no frame is current, so the previous draw position is kept then.
    lastDrawX = int32_t(bx);
    lastDrawY = int32_t(by);
}

void QabLib_Animation::DrawAnimetion(QabLib_Graphics& g, float offX, float offY) {
    DrawAnimetion(g, getImage().get(), offX, offY);
}

// Three floats mean offsets and scale, whereas four mean a position and offsets. A negative timer
// is not clamped here, so nothing is drawn.
void QabLib_Animation::DrawAnimetion(QabLib_Graphics& g, float offX, float offY, float scale) {
    drawFrame(g, getImage().get(), x, y, offX, offY, scale);
}

// The clamp is stored in the object: a timer of -1 becomes 0 and the action's first step is drawn.
// A hidden object returns earlier and keeps its timer.
void QabLib_Animation::DrawAnimetion(QabLib_Graphics& g, const QabLib_Image* img, float offX, float offY) {
    if (!disp || hide) return;
    animeTimer = std::max(animeTimer, 0);
    drawFrame(g, img, x, y, offX, offY, 1);
}

void QabLib_Animation::DrawAnimetion(QabLib_Graphics& g, const QabLib_Image* img, float offX, float offY,
                                     float scale) {
    drawFrame(g, img, x, y, offX, offY, scale);
}

// Draws at dx, dy in place of the object's own position, which stays unchanged.
void QabLib_Animation::DrawAnimetion(QabLib_Graphics& g, float dx, float dy, float offX, float offY) {
    if (!disp || hide) return;
    animeTimer = std::max(animeTimer, 0);
    drawFrame(g, getImage().get(), dx, dy, offX, offY, 1);
}

void QabLib_Animation::DrawAnimetion(QabLib_Graphics& g, float dx, float dy, float offX, float offY,
                                     float scale) {
    drawFrame(g, getImage().get(), dx, dy, offX, offY, scale);
}

}  // namespace tamago
