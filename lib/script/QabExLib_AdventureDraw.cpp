// Drawing a story frame: shake and sepia around the scene, background layers with their scroll, objects,
// faces, message and lists, the telop screen, and what covers it all (grey wash, flash, fade, black-out).
#include <algorithm>

#include "engine/Render.h"
#include "lib/core/QabLib_Animation.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/core/QabLib_Image.h"
#include "lib/script/QabExLib_Adventure.h"
#include "lib/script/QabExLib_AdventureMessage.h"
#include "lib/script/QabExLib_Face.h"

namespace tamago {

namespace {

// Grey mode washes the finished scene towards mid grey: the draw list tints by multiplying, which
// cannot take the colour out of a picture, so the wash stands in for a true desaturation.
constexpr int32_t kGreyWashLevel = 150, kGreyWashAlpha = 170;

// Brightness step (0-12) of a telop line by its age: fades in after 20 steps, out from 183 on.
int32_t telopBrightness(int32_t age) {
    if (age < 20 || age >= 208) return 0;
    if (age < 25 || age >= 193) return 2;
    if (age >= 188) return 8;
    if (age >= 183) return 10;
    if (age < 30) return 4;
    if (age < 35) return 6;
    if (age < 40) return 8;
    if (age < 45) return 10;
    return 12;
}

}  // namespace

void QabExLib_Adventure::fillWithColor(int32_t color, int32_t alpha) {
    if (setColor(color, alpha)) g->fillAll();
}

void QabExLib_Adventure::drawBefore() {
    if (!g) return;
    if (quakeLevel > 0 && quakeLevel <= QUAKE_LEVEL_MAX) {
        const auto& table = quakeData[size_t(quakeLevel)];
        if (quakeTimer < table[0]) {
            g->setOrigin(float(table[size_t(1 + 2 * quakeTimer)]), float(table[size_t(2 + 2 * quakeTimer)]));
            ++quakeTimer;
        } else {
            quakeLevel = quakeTimer = 0;
        }
    }
    if (nowDisplayMode == DISP_MODE_SEPIA) g->colorFilter(0.7f, 0.58f, 0.43f);
    FlasFadFlag = flashTimer >= 0 && flashColor[size_t(flashColorNum % 2)] >= 0;
}

void QabExLib_Adventure::bgDraw() {
    if (!g) return;
    for (size_t i = 0; i < size_t(BG_MAX); ++i) {
        if (!bgImage[i]) break;
        const QabLib_Image* img = bgImage[i].get();
        g->drawScaleRegion(img, float(bgX[i]), float(bgY[i]), float(bgW[i]), float(bgH[i]), float(bgDx[i]),
                           float(bgDy[i]), float(bgDw[i]), float(bgDh[i]),
                           QabLib_Graphics::LEFT | QabLib_Graphics::TOP);
        const int32_t w = img->bg ? img->bg->width() : 0, h = img->bg ? img->bg->height() : 0;
        bgVAddX[i] += bgVx[i];
        bgVAddY[i] += bgVy[i];
        bgX[i] = std::max(0, bgX[i] + bgVAddX[i] / 10);
        bgY[i] = std::max(0, bgY[i] + bgVAddY[i] / 10);
        if (bgX[i] + bgW[i] > w) bgX[i] = std::max(0, w - bgW[i]);
        if (bgY[i] + bgH[i] > h) bgY[i] = std::max(0, h - bgH[i]);
        bgVAddX[i] %= 10;
        bgVAddY[i] %= 10;
    }
}

void QabExLib_Adventure::DrawObjct() {
    if (!g) return;
    for (auto& o : aObject)
        if (o && o->disp && o->active) o->DrawAnimetion(*g, 0, 0);
}

void QabExLib_Adventure::DrawFace() {
    if (!g) return;
    for (auto& f : exFace)
        if (f) f->draw(*g);
}

void QabExLib_Adventure::DrawMessage() {
    if (adMes) adMes->drawMessage();
}

void QabExLib_Adventure::mainDraw() {
    DrawObjct();
    DrawFace();
    DrawMessage();
    DrawList();
}

void QabExLib_Adventure::drawTelop() {
    if (!telopDrawFlag || !g) return;
    g->setColor(0, 0, 0, 255);
    g->fillAll();
    const float x = float(g->baseWidth / 2);
    const int32_t flag = QabLib_Graphics::TOP | QabLib_Graphics::HCENTER;
    for (const auto& slot : telopData) {
        if (slot[0] < 0 || slot[0] >= TELOP_MAX) continue;
        const int32_t age = slot[1], b = telopBrightness(age);
        if (b == 0) continue;
        const std::string& line = telopstring[size_t(slot[0])];
        const int32_t shade = b * 8, grey = b * 255 / 12;
        g->setColor(shade, shade, shade, 255);
        g->drawString(line, x, float(TELOP_BASE_Y + 2 - 2 * age), flag);
        g->setColor(grey, grey, grey, 255);
        g->drawString(line, x, float(TELOP_BASE_Y - 2 * age), flag);
    }
}

void QabExLib_Adventure::drawAfter() {
    if (!g) return;
    if (nowDisplayMode == DISP_MODE_SEPIA) g->colorFilter(1, 1, 1);
    g->setOrigin(0, 0);
    if (nowDisplayMode == DISP_MODE_GRAY) {
        g->setColor(kGreyWashLevel, kGreyWashLevel, kGreyWashLevel, kGreyWashAlpha);
        g->fillAll();
    }
    if (flashTimer >= 0) {
        if (FlasFadFlag) {
            fillWithColor(flashColor[size_t(flashColorNum % 2)], 200);
            ++flashColorNum;
        }
        --flashTimer;
    }
    fadProc();
    checkCustomFad();
    if (isBlackOut) fillWithColor(fadColor, 255);
    g->setAlpha(255);
}

}  // namespace tamago
