// The library demo, drawn on the 640 x 1136 logical screen: a header, then rows of panels
// (anchors | primitives, flips | palettes, the two chicks, the touch boxes) over the kitchen backdrop.
#include "samples/library/QabLibDemo.h"

#include <cmath>
#include <cstdio>

#include "engine/Engine.h"

namespace tamago {

namespace {

using G = QabLib_Graphics;

// The game's palette.
constexpr uint32_t kOutline = 0xFF5A3A22, kCream = 0xFFFFF6E0, kToast = 0xFFE0A15A, kYolk = 0xFFFFC531,
                   kTomato = 0xFFE5533D, kLeaf = 0xFF6DBB5A, kSky = 0xFF8FD3F4, kIron = 0xFF3D3F46,
                   kMargin = 0xFFE9C9A0, kStripe = 0xFFDDB98C;

// Slots used while loading; freed again at once.
constexpr int kSlotWork = 0, kSlotPalette = 1, kSlotPattern = 2;

// Hit rectangles of the chick records are stored relative to the base point plus this bias, so that
// the one-byte edges can reach above and to the left of it.
constexpr int kHitBiasX = 128, kHitBiasY = 192;

// Sheet cells that the demo draws directly (the chick records cut the rest).
constexpr float kStar[4] = {128, 96, 24, 24}, kArrow[4] = {160, 96, 40, 24};

// Rows of the layout.
constexpr float kRow1 = 120, kRow1H = 220, kRow2 = 352, kRow2H = 180, kRow3 = 544, kRow3H = 290, kRow4 = 846,
                kRow4H = 180;
// 544 + 290 - 34 = 800: the line the first two chicks stand on and the top of the floor bar.
constexpr float kFloorY = kRow3 + kRow3H - 34;
// The boxes run from y 892 to 1004, inside the touch panel, which ends at 1026.
constexpr float kBoxY = kRow4 + 46, kBoxW = 112, kBoxH = 112;
// Left edges are 144 apart, which leaves gaps of 32 between boxes 112 wide.
constexpr float kBoxX[4] = {48, 192, 336, 480};

}  // namespace

// Runs from the first libraryUpdate. The flag is set before anything is read, so a resource that
// fails to load is not tried again.
void QabLibDemo::load(QabLib_GSystem& gs) {
    loaded_ = true;
    background_ = gs.createResIDImage("library_bg");
    if (gs.loadResourceData(kSlotWork, "library_sheet.bin") == 1) sheet_ = gs.createResImage(kSlotWork, 0);
    gs.resFree(kSlotWork);
    // Palette and pattern must be loaded at the same time to be combined, hence two slots; each
    // palette in the file yields one egg from pattern 0.
    if (gs.loadResourceData(kSlotPalette, "library_pal.bin") == 1 &&
        gs.loadResourceData(kSlotPattern, "library_egg.bin") == 1)
        for (int colouring = 0; colouring < gs.resourceNumber[kSlotPalette]; ++colouring)
            eggs_.push_back(gs.createPalPatImage(kSlotPalette, colouring, kSlotPattern, 0));
    gs.resFree(kSlotPalette);
    gs.resFree(kSlotPattern);

    // Two chicks facing each other (the second record mirrors every module), plus any extra ones.
    const int count = 2 + std::max(0, chicks);
    // chicks = 3 makes five in all; a negative value still leaves the facing pair.
    for (int i = 0; i < count; ++i) {
        auto c = std::make_unique<Chick>();
        c->anim.fastInit2();
        c->anim.setLoadData("library_anim.bin", i % 2, "library_sheet.bin", 0);
        // A chick that fails to load is dropped, so later ones move up and their index in chicks_
        // is then lower than i here.
        if (!c->anim.load(gs, kSlotWork)) continue;
        // Extra chicks are spread by fixed multipliers, so the layout is the same in each run: i =
        // 2 gets x 80 + 74 = 154 and y 664 + 106 = 770.
        c->homeX = i < 2 ? (i == 0 ? 210.0f : 430.0f) : 80.0f + float((i * 37) % 480);
        c->anim.setPosition(c->homeX, i < 2 ? kFloorY : kRow3 + 120 + float((i * 53) % 150));
        c->anim.setAnimeLoop(0);
        // Different starting times keep the chicks from moving in step.
        c->anim.SetAnimeTime(i * 7);
        c->anim.moveSpeed = 1;
        c->showHits = i == 1;
        chicks_.push_back(std::move(c));
    }
}

// Must run before libraryDraw shows anything, as it loads the images. Each call advances frame_,
// which times the walks, the hops and the turning shapes.
void QabLibDemo::libraryUpdate(QabLib_Host& host) {
    QabLib_GSystem& gs = host.gSys();
    if (!loaded_) load(gs);
    ++frame_;

    // Chicks: pace around home, hop on a tap on their body (hit rectangle 0), and now and then by
    // themselves, one after the other.
    for (size_t i = 0; i < chicks_.size(); ++i) {
        QabLib_Animation& a = chicks_[i]->anim;
        // Chick 1 walks when frame_ is 17, 137, 257 and so on. At 17 the side is -36, at 137 it is
        // +36, so it goes to either side of homeX without drifting away.
        if (frame_ % 120 == int(i * 17) % 120) {
            const float side = (frame_ / 120 + int(i)) % 2 == 0 ? 36.0f : -36.0f;
            a.move(chicks_[i]->homeX + side, a.y, 1);
        }
        if (const auto hit = a.GetFlameRect(0)) {
            // Taking the bias off turns a stored left of 100 into 28 units left of the base point.
            // drawChicks does the same sum, and the two must agree for the drawn rectangle to
            // match the tapped one.
            const int32_t x = int32_t(a.x) + hit->left - kHitBiasX, y = int32_t(a.y) + hit->top - kHitBiasY;
            // setAnime is reached only on a click, and jumps rises only if it accepts the request.
            if (gs.checkClickRect(x, y, hit->width(), hit->height()) && a.setAnime(1, 5)) ++jumps;
        }
        // Chick 0 hops at 90 and chick 1 at 210 of each 240 frames; these hops are not counted in
        // jumps.
        if (i < 2 && frame_ % 240 == 90 + int(i) * 120) a.setAnime(1, 0);
        a.proc();
    }

    // Touch boxes.
    const int32_t bx0 = int32_t(kBoxX[0]), bx1 = int32_t(kBoxX[1]), bx2 = int32_t(kBoxX[2]),
                  bx3 = int32_t(kBoxX[3]), by = int32_t(kBoxY), bw = int32_t(kBoxW), bh = int32_t(kBoxH);
    // The comma keeps both steps under the if. The countdown below runs in the same call, so the
    // box is lit after 23 updates, not 24.
    if (gs.checkClickRect(bx0, by, bw, bh)) ++taps, tapFlash_ = 24;
    if (gs.checkStartRect(bx1, by, bw, bh)) {
        // Equality counts one hold per press, however long it lasts; letting go resets the counter
        // for the next.
        if (++holdFrames_ == 45) ++holds;
    } else {
        holdFrames_ = 0;
    }
    for (int s = 0; s < QabLib_GSystem::TOUCH_MAX; ++s) {
        const size_t k = size_t(s);
        // A flick belongs to the box where it started and may end anywhere. If two fingers flick
        // in one step both are counted, and the higher slot sets the arrow.
        if (gs.ppFlicked[k] && gs.ppSx[k] >= bx2 && gs.ppSx[k] <= bx2 + bw && gs.ppSy[k] >= by &&
            gs.ppSy[k] <= by + bh) {
            ++flicks;
            flickShow_ = 40;
            flickDx_ = float(gs.ppEx[k] - gs.ppSx[k]);
            flickDy_ = float(gs.ppEy[k] - gs.ppSy[k]);
        }
    }
    if (gs.checkPushRect(bx3, by, bw, bh, true)) {
        debugOn_ = !debugOn_;
        host.debugRects = debugOn_;
    }
    if (tapFlash_ > 0) --tapFlash_;
    if (flickShow_ > 0) --flickShow_;

    Trace& trace = engine().trace();
    if (trace.enabled()) {
        trace.set("library.taps", taps);
        trace.set("library.holds", holds);
        trace.set("library.flicks", flicks);
        trace.set("library.jumps", jumps);
        trace.set("library.debug", TraceValue(debugOn_));
    }
}

// --- drawing helpers ---------------------------------------------------------------------------------

void QabLibDemo::label(G& g, const char* text, float x, float y, int32_t flag, int size, uint32_t colour) {
    // Colour and font stay set after the call, so a caller sets its own colour again before its
    // next shape.
    g.setColor(colour);
    g.setFont(size);
    g.drawString(text, x, y, flag);
}

// Painted back to front: shadow, card, bottom strip, outline, title. The card covers what lies
// under it, so callers draw the panel before its contents.
void QabLibDemo::panel(G& g, float x, float y, float w, float h, const char* title) {
    g.setColor(0x26000000);  // soft shadow under the card
    g.fillRect(x + 4, y + 6, w, h);
    g.setColor(kCream);
    g.setAlpha(240);
    g.fillRect(x, y, w, h);
    g.setColor(kToast);
    g.fillRect(x, y + h - 8, w, 8);
    g.setColor(kOutline);
    g.drawRect(x - 1, y - 1, w + 2, h + 2);
    label(g, title, x + 16, y + 10, G::LEFT | G::TOP, 13, kOutline);
}

void QabLibDemo::drawHeader(G& g) {
    g.setColor(kYolk);
    g.fillRect(32, 24, 576, 80);
    g.setColor(0xFFF29A1E);
    g.fillRect(32, 96, 576, 8);
    g.setColor(kOutline);
    g.drawRect(31, 23, 578, 82);
    label(g, "QabLib drawing layer", 320, 54, G::HCENTER | G::VCENTER, 24, kOutline);
    char info[96];
    // The size limit makes snprintf cut a longer line rather than write past the buffer.
    std::snprintf(info, sizeof info, "logical 640 x 1136   margins %d / %d   %.2f px per unit", g.orgX,
                  g.orgY, double(g._GUIscale));
    label(g, info, 320, 88, G::HCENTER | G::VCENTER, 11, kOutline);
}

void QabLibDemo::drawAnchors(G& g) {
    panel(g, 32, kRow1, 280, kRow1H, "anchors");
    static constexpr int32_t cols[3] = {G::LEFT, G::HCENTER, G::RIGHT},
                             rows[3] = {G::TOP, G::VCENTER, G::BOTTOM};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Columns fall at x 82, 172 and 262, rows at y 192, 252 and 312. Each star is drawn at
            // the crossing itself, so only the anchor flags shift it.
            const float px = 82 + 90.0f * float(c), py = kRow1 + 72 + 60.0f * float(r);
            g.setColor(kSky);
            g.drawLine(px - 30, py, px + 30, py);
            g.drawLine(px, py - 26, px, py + 26);
            g.setAlpha(255);
            g.drawScaleRegion(sheet_.get(), kStar[0], kStar[1], kStar[2], kStar[3], px, py, 32, 32,
                              cols[c] | rows[r]);
            // The mark comes after the star, so the anchor point stays visible on top of it.
            g.setColor(kTomato);
            g.fillRect(px - 3, py - 3, 6, 6);
        }
}

void QabLibDemo::drawPrimitives(G& g, int extra) {
    panel(g, 328, kRow1, 280, kRow1H, "primitives");
    const float t = float(frame_) / 60.0f;
    g.setColor(kOutline);
    g.drawRect(344, kRow1 + 40, 146, 98);
    const uint32_t fills[3] = {kTomato, kLeaf, kSky};
    for (int i = 0; i < 3; ++i) {
        g.setColor(fills[i]);
        g.setAlpha(180);
        // The squares start 38 apart but are 64 wide, so neighbours overlap by 26 and the lowered
        // alpha shows the colours mixing.
        g.fillRect(354 + 38.0f * float(i), kRow1 + 50 + (i == 1 ? 26.0f : 0.0f), 64, 52);
    }
    // A pinwheel of triangles and a fan of lines, both turning.
    const float cx = 418, cy = kRow1 + 178;
    for (int i = 0; i < 4; ++i) {
        // Blades sit a quarter turn apart (about 1.57 radians) and are 0.9 wide, which leaves a
        // gap between them.
        const float a = t * 1.5f + float(i) * kPi / 2;
        g.setColor(i % 2 ? kYolk : 0xFFF29A1E);
        g.drawTraiangles(int32_t(cx), int32_t(cy), int32_t(cx + 34 * std::cos(a)),
                         int32_t(cy + 34 * std::sin(a)), int32_t(cx + 34 * std::cos(a + 0.9f)),
                         int32_t(cy + 34 * std::sin(a + 0.9f)));
    }
    const float fx = 548, fy = kRow1 + 120;
    for (int i = 0; i < 12; ++i) {
        // Twelve spokes 30 degrees apart; the minus sign turns them against the pinwheel.
        const float a = -t * 0.8f + float(i) * kPi / 6;
        g.setColor(fills[i % 3]);
        g.drawLine(fx, fy, fx + 46 * std::cos(a), fy + 46 * std::sin(a));
    }
    g.setColor(kOutline);
    g.fillRect(fx - 4, fy - 4, 8, 8);
    g.setAlpha(255);
    // Extra primitives for the benchmark: a field of small squares and lines over the whole screen.
    for (int i = 0; i < extra; ++i) {
        // Positions depend on i alone, so the field stands still: i = 1 is a square at 73, 117. It
        // covers the header and anchors but lies under the panels drawn later.
        const float x = float((i * 53) % 600) + 20, y = float((i * 97) % 1080) + 20;
        g.setColor(fills[i % 3]);
        if (i % 2)
            g.fillRect(x, y, 10, 10);
        else
            g.drawLine(x, y, x + 14, y + 8);
    }
}

void QabLibDemo::drawFlips(G& g) {
    panel(g, 32, kRow2, 280, kRow2H, "flips");
    struct Flip {
        int32_t flag;
        const char* name;
    } flips[4] = {{0, "none"}, {G::HFLIP, "HFLIP"}, {G::VFLIP, "VFLIP"}, {G::HFLIP | G::VFLIP, "both"}};
    g.setAlpha(255);
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the column and i / 2 the row: i = 3 lands at x 192, y 460.
        const float x = 60 + 132.0f * float(i % 2), y = kRow2 + 44 + 64.0f * float(i / 2);
        g.drawScaleRegion(sheet_.get(), kArrow[0], kArrow[1], kArrow[2], kArrow[3], x, y, 70, 42,
                          flips[i].flag);
        label(g, flips[i].name, x + 35, y + 46, G::HCENTER | G::TOP, 10, kOutline);
    }
}

void QabLibDemo::drawPalettes(G& g) {
    panel(g, 328, kRow2, 280, kRow2H, "one pattern, three palettes");
    static const char* names[3] = {"white", "brown", "gold"};
    g.setAlpha(255);
    // Stops at the eggs that were loaded or at the three names, whichever is fewer; with no eggs
    // the panel stays empty.
    for (size_t i = 0; i < eggs_.size() && i < 3; ++i) {
        const float x = 378 + 88.0f * float(i);
        // Each egg rises and sinks by 3 units, one radian out of step with its neighbour.
        const float bob = std::sin(float(frame_) / 20.0f + float(i)) * 3;
        g.drawScaleImage(eggs_[i].get(), x, kRow2 + 90 + bob, 72, 90, G::HCENTER | G::VCENTER);
        label(g, names[i], x, kRow2 + 150, G::HCENTER | G::TOP, 10, kOutline);
    }
}

void QabLibDemo::drawChicks(G& g) {
    panel(g, 32, kRow3, 576, kRow3H, "sprite animation: one record, and its mirror");
    g.setColor(kToast);
    g.fillRect(48, kFloorY, 544, 6);
    g.setAlpha(255);
    for (const auto& c : chicks_) {
        c->anim.DrawAnimetion(g, 0.0f, 0.0f);
        if (!c->showHits) continue;
        const uint32_t colours[2] = {kLeaf, kTomato};
        // Rectangle 0, in green, is the one the tap test uses. A rectangle may be absent, so each
        // is tested before it is drawn.
        for (int col = 0; col < 2; ++col)
            if (const auto r = c->anim.GetFlameRect(col)) {
                g.setColor(colours[col]);
                g.drawRect(c->anim.x + float(r->left - kHitBiasX), c->anim.y + float(r->top - kHitBiasY),
                           float(r->width()), float(r->height()));
            }
    }
    g.setAlpha(255);
    label(g, "tap a chick", 320, kRow3 + 44, G::HCENTER | G::TOP, 11, kIron);
}

// Shows the counters and timers that libraryUpdate left behind and changes none of them; only the
// finger marks are read straight from the touch slots.
void QabLibDemo::drawTouch(G& g, QabLib_GSystem& gs) {
    panel(g, 32, kRow4, 576, kRow4H, "touch");
    char text[32];
    // Tap: flashes on a click.
    g.setColor(tapFlash_ > 0 ? kYolk : kSky);
    g.fillRect(kBoxX[0], kBoxY, kBoxW, kBoxH);
    std::snprintf(text, sizeof text, "tap  %d", taps);
    label(g, text, kBoxX[0] + kBoxW / 2, kBoxY + kBoxH / 2, G::HCENTER | G::VCENTER, 12, kOutline);
    // Hold: a bar fills while a touch that started here stays down.
    g.setColor(kSky);
    g.fillRect(kBoxX[1], kBoxY, kBoxW, kBoxH);
    // holdFrames_ goes on rising past 45 while the touch lasts, so the ratio is capped to keep the
    // bar inside the box.
    const float fill = std::min(1.0f, float(holdFrames_) / 45.0f);
    g.setColor(fill >= 1 ? kLeaf : kYolk);
    // The top edge moves up as the bar grows: half full, it starts 56 below the box's top and is
    // 56 high.
    g.fillRect(kBoxX[1], kBoxY + kBoxH * (1 - fill), kBoxW, kBoxH * fill);
    std::snprintf(text, sizeof text, "hold  %d", holds);
    label(g, text, kBoxX[1] + kBoxW / 2, kBoxY + kBoxH / 2, G::HCENTER | G::VCENTER, 12, kOutline);
    // Flick: the last flick's direction.
    g.setColor(kSky);
    g.fillRect(kBoxX[2], kBoxY, kBoxW, kBoxH);
    if (flickShow_ > 0) {
        // The lower bound of 1 prevents a division by zero. A flick of (30, 40) has length 50 and
        // gives an arrow of (26.4, 35.2), always at most 44 long.
        const float len = std::max(1.0f, std::hypot(flickDx_, flickDy_));
        const float cx = kBoxX[2] + kBoxW / 2, cy = kBoxY + kBoxH / 2;
        g.setColor(kTomato);
        // Fades with the countdown, from 39 * 6 = 234 down to 6.
        g.setAlpha(flickShow_ * 6);
        for (int k = -1; k <= 1; ++k)
            g.drawLine(cx + float(k), cy, cx + flickDx_ / len * 44 + float(k), cy + flickDy_ / len * 44);
        g.setAlpha(255);
    }
    std::snprintf(text, sizeof text, "flick  %d", flicks);
    label(g, text, kBoxX[2] + kBoxW / 2, kBoxY + kBoxH - 8, G::HCENTER | G::BOTTOM, 12, kOutline);
    // Debug: the overlay switch (a release inside the slightly enlarged box).
    g.setColor(debugOn_ ? kLeaf : kIron);
    g.fillRect(kBoxX[3], kBoxY, kBoxW, kBoxH);
    label(g, debugOn_ ? "debug on" : "debug off", kBoxX[3] + kBoxW / 2, kBoxY + kBoxH / 2,
          G::HCENTER | G::VCENTER, 12, debugOn_ ? kOutline : kCream);
    for (float x : kBoxX) {
        g.setColor(kOutline);
        g.drawRect(x - 1, kBoxY - 1, kBoxW + 2, kBoxH + 2);
    }
    // Where the fingers are.
    for (int s = 0; s < QabLib_GSystem::TOUCH_MAX; ++s) {
        // A slot with a zero timer gets no mark.
        if (gs.ppTimer[size_t(s)] == 0) continue;
        g.setColor(kTomato);
        g.setAlpha(200);
        g.fillRect(float(gs.ppEx[size_t(s)]) - 10, float(gs.ppEy[size_t(s)]) - 10, 20, 20);
        g.setAlpha(255);
    }
}

void QabLibDemo::libraryDraw(QabLib_Host& host, G& g) {
    // Nothing is drawn until the first update has loaded the resources.
    if (!loaded_) return;
    const float oldWidth = g.lineWidth;
    // Two logical units in whole pixels, never below one: a scale of 1.3 gives 3, and 0.2 rounds
    // to 0 and is raised to 1. The old width is put back at the end.
    g.lineWidth = std::max(1.0f, std::round(2 * g._GUIscale));

    // The letterbox margins, striped so they read as outside the logical screen.
    g.setColor(kMargin);
    g.fillAll();
    g.setColor(kStripe);
    // With orgX = 40 the left stripes are at -40, -24 and -8, the right ones at 648 and 664. A
    // margin of 0 draws none.
    for (float x = -float(g.orgX); x < 0; x += 16) g.drawLine(x, -float(g.orgY), x, 1136.0f + float(g.orgY));
    for (float x = 640 + 8; x < 640 + float(g.orgX); x += 16)
        g.drawLine(x, -float(g.orgY), x, 1136.0f + float(g.orgY));
    for (float y = -float(g.orgY); y < 0; y += 16) g.drawLine(0, y, 640, y);
    for (float y = 1136 + 8; y < 1136 + float(g.orgY); y += 16) g.drawLine(0, y, 640, y);
    g.setAlpha(255);
    // Drawn after the fill and stripes, so it covers whatever they left inside the logical screen.
    g.drawScaleImage(background_.get(), 0, 0, 640, 1136, G::LEFT | G::TOP);

    drawHeader(g);
    drawAnchors(g);
    drawPrimitives(g, primitives);
    drawFlips(g);
    drawPalettes(g);
    drawChicks(g);
    drawTouch(g, host.gSys());
    // The two escaped bytes are a middle dot in UTF-8. The space after them also ends the hex
    // escape, which would otherwise take in a following letter from a to f.
    label(g, "tap  \xC2\xB7  hold  \xC2\xB7  flick  \xC2\xB7  switch the debug rectangles", 320, 1092,
          G::HCENTER | G::VCENTER, 11, kCream);
    g.lineWidth = oldWidth;
    g.setColor(0, 0, 0, 255);
}

}  // namespace tamago
