// The 22 screen fades of the adventure layer, one frame per call of fadProc (from drawAfter): alpha
// fades at three speeds, growing or shrinking stripes, a grid and squares, and soft-edged wipes in four
// directions. Positions count from the physical screen's top-left (-orgX, -orgY), so a fade covers the
// letterbox margins too.
#include "lib/core/QabLib_Graphics.h"
#include "lib/script/QabExLib_Adventure.h"

namespace tamago {

// Draws the frame that fadTimer stands on, then advances the timer. fadSpeed sets both the
// duration in frames and, for stripes and squares, half the cell size in pixels.
void QabExLib_Adventure::fadProc() {
    const int32_t type = fadType;
    if (!g || type < FADOUT_FAST || type > FADIN_UP) {
        if (g) g->setAlpha(255);
        return;
    }
    // FADOUT_FAST draws no cover of its own, so a screen already blacked out must stay so; for
    // FADIN_FAST clearing the flag is the whole effect.
    if (type != FADOUT_FAST) isBlackOut = false;
    const int32_t t = fadTimer, s = fadSpeed, d = 2 * s;
    const int32_t W = g->screenWidth, H = g->screenHeight;
    const float ox = float(-g->orgX), oy = float(-g->orgY);
    const bool out = type % 2 == 1;
    auto rect = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
        if (w > 0 && h > 0) g->fillRect(ox + float(x), oy + float(y), float(w), float(h));
    };
    auto finish = [&] {
        fadType = FAD_NULL;
        fadTimer = -1;
        if (out) isBlackOut = true;
    };
    // One stripe per cell of d pixels. With fadSpeed 8, d is 16; at t = 3 a growing stripe is 6
    // wide from 16i + 1, a shrinking one 8 wide from 16i + 6. d > 0 is tested before W / d, so a
    // zero speed does not divide.
    auto vStripes = [&](bool grow) {
        for (int32_t i = 0; d > 0 && i < W / d; ++i)
            grow ? rect(d * i + 4 - t, 0, 2 * t, H) : rect(d * i + t + 3, 0, d - 2 - 2 * t, H);
    };
    auto hStripes = [&](bool grow) {
        for (int32_t i = 0; d > 0 && i < H / d; ++i)
            grow ? rect(0, d * i + 4 - t, W, 2 * t) : rect(0, d * i + t + 3, W, d - 2 - 2 * t);
    };
    // The seven bands behind a wipe's edge, each 8 pixels, fading from alpha 224 to 32.
    auto bands = [&](auto at) {
        for (int32_t k = 0; k < 7; ++k)
            if (setColor(fadColor, (1792 - 256 * k) / 8)) at(k);
    };

    // Duration in frames: with fadSpeed 8 the normal, stripe, grid and square fades take 8, slow
    // ones 24, wipes 16, fast ones none.
    int32_t length = s;
    if (type == FADOUT_FAST || type == FADIN_FAST) length = 0;
    if (type == FADOUT_SLOW || type == FADIN_SLOW) length = 3 * s;
    if (type >= FADOUT_RIGHT) length = d;
    // Tested before drawing, so the call that ends a fade draws no cover; an out fade hands over
    // to isBlackOut here.
    if (t >= length) {
        finish();
        g->setAlpha(255);
        return;
    }

    switch (type) {
        case FADOUT_NORMAL:
        case FADIN_NORMAL:
        case FADOUT_SLOW:
        case FADIN_SLOW: {
            // For a length of 8, out runs 0, 32 up to 224, and in runs 256 down to 32.
            const int32_t part = t * 256 / length;
            if (setColor(fadColor, out ? part : 256 - part)) g->fillAll();
            break;
        }
        case FADOUT_V_LINE:
        case FADIN_V_LINE:
            if (setColor(fadColor, 255)) vStripes(out);
            break;
        case FADOUT_H_LINE:
        case FADIN_H_LINE:
            if (setColor(fadColor, 255)) hStripes(out);
            break;
        case FADOUT_RECT:
        case FADIN_RECT:
            // Both stripe sets together form a grid; their crossings may overlap because the
            // colour is opaque.
            if (setColor(fadColor, 255)) {
                vStripes(out);
                hStripes(out);
            }
            break;
        case FADOUT_FILL:
        case FADIN_FILL:
            if (setColor(fadColor, 255))
                for (int32_t r = 0; d > 0 && r < H / d; ++r)
                    for (int32_t c = 0; c < W / d; ++c)
                        out ? rect(d * c + 4 - t, d * r + 4 - t, 2 * t, 2 * t)
                            : rect(d * c + t + 3, d * r + t + 3, d - 2 * t - 2, d - 2 * t - 2);
            break;
        case FADOUT_RIGHT:
        case FADIN_RIGHT: {
            // Width of the solid part. With W = 320 and d = 16, out goes from 0 to 300 and in from
            // 300 to 0. The soft bands reach 56 pixels beyond it.
            const int32_t w = out ? W * t / d : (d - t - 1) * W / d;
            if (setColor(fadColor, 255)) rect(0, 0, w, H);
            bands([&](int32_t k) { rect(w + 8 * k, 0, 8, H); });
            break;
        }
        case FADOUT_LEFT:
        case FADIN_LEFT: {
            const int32_t w = out ? W * t / d : (d - t - 1) * W / d;
            // Mirror of the case above: the solid part holds to the right edge and the bands lie
            // to its left.
            if (setColor(fadColor, 255)) rect(W - w, 0, w, H);
            bands([&](int32_t k) { rect(W - w - 8 * k - 8, 0, 8, H); });
            break;
        }
        case FADOUT_DOWN:
        case FADIN_DOWN: {
            const int32_t h = out ? H * t / d : (d - t - 1) * H / d;
            if (setColor(fadColor, 255)) rect(0, 0, W, h);
            bands([&](int32_t k) { rect(0, h + 8 * k, W, 8); });
            break;
        }
        case FADOUT_UP:
        case FADIN_UP: {
            const int32_t h = out ? H * t / d : (d - t - 1) * H / d;
            if (setColor(fadColor, 255)) rect(0, H - h, W, h);
            bands([&](int32_t k) { rect(0, H - h - 8 * k - 8, W, 8); });
            break;
        }
        default:
            break;
    }
    // Advancing after the drawing lets frame 0 be shown.
    ++fadTimer;
    g->setAlpha(255);
}

}  // namespace tamago
