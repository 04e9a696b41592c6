// Drawing canvases: images (tinted by their button), texts with their outline, clipped by scroll views.
#include "engine/ui/internal/CanvasPass.h"

#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/internal/Painter.h"

namespace tamago {

namespace {

// Turns the sprite's pixel region into fractions of its texture: a region at x 64, 32 wide, in a
// 256 pixel wide texture gives 0.25 and 0.125. It dereferences s.texture, so callers check that
// first, as drawImage does.
RectF spriteUv(const Sprite& s) {
    const float tw = float(s.texture->width()), th = float(s.texture->height());
    // A texture without a size would divide by zero below; the whole picture stands in.
    if (tw <= 0 || th <= 0) return {0, 0, 1, 1};
    return {s.region.x / tw, s.region.y / th, s.region.w / tw, s.region.h / th};
}

void drawImage(Painter& painter, const UIImage& img, const UiVisit& v, float alpha) {
    Color color = img.color;
    const Sprite* sprite = img.sprite.get();
    // Only an enabled button on the same object has a say. Its tint multiplies the image's own
    // colour, and its pressed sprite replaces the image's sprite for this draw alone; the
    // component itself is not written.
    if (auto* button = v.object.get<Button>(); button && button->enabled()) {
        color = color * button->currentTint();
        if (button->isPressed() && button->pressedSprite) sprite = button->pressedSprite.get();
    }
    // The groups' alpha comes last, on top of whatever the tint did to the colour's own alpha.
    color.a *= alpha;
    // A sprite that has no texture is drawn like no sprite at all: a plain rectangle in the
    // colour.
    if (sprite && sprite->texture)
        painter.rect(v.rect, color, sprite->texture.get(), spriteUv(*sprite));
    else
        painter.rect(v.rect, color);
}

}  // namespace

void CanvasPass::drawText(Engine& engine, Painter& painter, const UIText& t, const UiVisit& v, float alpha) {
    const HAlign h = horizontalOf(t.alignment);
    TextLayoutRequest req;
    req.text = t.text;
    // Glyphs are rendered at their final pixel size instead of being stretched: size 24 at scale
    // 1.5 asks for 36.
    req.size = int(std::lround(t.fontSize * v.scale));
    req.face = fontFaceFor(engine.language());
    // A width of 0 means "no wrapping" to the font service, so a rectangle narrower than one pixel
    // is held at 1.
    req.wrapWidth = t.wrap ? std::max(1, int(v.rect.w)) : 0;
    req.align = h == HAlign::Left     ? LineAlign::Left
                : h == HAlign::Center ? LineAlign::Center
                                      : LineAlign::Right;
    TextStyle style;
    style.color = t.color;
    // Without an outline the style keeps its transparent outline colour, which makes the cache
    // leave out the margin.
    if (t.outline && t.outlineDistance > 0) {
        style.outlineColor = t.outlineColor;
        style.outlinePx = t.outlineDistance * v.scale;
    }
    const TextCache::Entry* e = texts_.get(engine, req, style);
    if (!e) return;
    const float w = float(e->width), hgt = float(e->height);
    // Position uses the block without its margin: a text 200 wide, centred in a rectangle at x 10
    // that is 300 wide, starts at 60.
    float x = h == HAlign::Left     ? v.rect.x
              : h == HAlign::Center ? v.rect.x + (v.rect.w - w) / 2
                                    : v.rect.x + v.rect.w - w;
    const VAlign va = verticalOf(t.alignment);
    // The y axis points up, so top alignment is the one that adds the spare height.
    float y = va == VAlign::Top      ? v.rect.y + v.rect.h - hgt
              : va == VAlign::Middle ? v.rect.y + (v.rect.h - hgt) / 2
                                     : v.rect.y;
    // Centring can give half pixels; rounding puts the texture on whole ones.
    x = std::round(x);
    y = std::round(y);
    // The colours are in the texture; only the canvas groups' alpha is applied here.
    const float pad = float(e->pad);
    // The quad grows by the margin on each side, so the glyphs stay where the unpadded block was
    // placed.
    painter.rect({x - pad, y - pad, w + 2 * pad, hgt + 2 * pad}, Color{1, 1, 1, alpha}, e->texture.get());
}

namespace {

// Alpha of a visited element: its canvas groups' product down the tree, kept on a stack by the walk.
// `of` answers an element's alpha; `enter` keeps it for the children of an element the walk goes into.
struct GroupAlphas {
    // Starts with 1, so that `of` has a parent alpha to read for the first element.
    std::vector<float> stack{1};
    float of(const SceneObject& object) const {
        float a = stack.back();
        for (auto* g : object.getAll<CanvasGroup>())
            if (g->enabled()) a *= g->alpha;
        return a;
    }
    // Each enter needs a matching leave. The walks below call it only where their visitor goes on
    // to return true, and pop in the second callback.
    void enter(float a) { stack.push_back(a); }
    void leave() { stack.pop_back(); }
};

// The comparisons are strict, so rectangles that merely touch do not overlap: one spanning 0 to 10
// and one starting at 10 give false.
bool overlaps(const RectF& a, const RectF& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Only a plain colour image counts, since a sprite may have transparent texels. Its alpha times
// the groups' must reach 1, and both its rectangle and its clip, if it has one, must contain the
// screen.
bool coversScreen(const UiVisit& v, float alpha, float w, float h) {
    const auto* img = v.object.get<UIImage>();
    if (!img || !img->enabled() || img->sprite || img->color.a * alpha < 1) return false;
    if (v.clip &&
        !(v.clip->x <= 0 && v.clip->y <= 0 && v.clip->x + v.clip->w >= w && v.clip->y + v.clip->h >= h))
        return false;
    return v.rect.x <= 0 && v.rect.y <= 0 && v.rect.x + v.rect.w >= w && v.rect.y + v.rect.h >= h;
}

// The first picture an image of the canvas will show that is still waiting to be decoded.
const Texture* pendingPicture(Engine& engine, Canvas& canvas) {
    const Texture* found = nullptr;
    walkCanvas(engine, canvas, [&](const UiVisit& v) {
        // Returning false only keeps the walk out of this element's children, so the visitor may
        // still be called after a find; this keeps the first result.
        if (found) return false;
        if (auto* img = v.object.get<UIImage>();
            img && img->enabled() && img->sprite && img->sprite->texture && img->sprite->texture->pending())
            found = img->sprite->texture.get();
        return !found;
    });
    return found;
}

}  // namespace

void CanvasPass::CoverPass::draw(Engine& engine, RenderDevice* device) {
    // Cleared before the early return, so a canvas found in an earlier frame is not carried over.
    canvases_.coveringCanvas_ = nullptr;
    if (!device) return;  // nothing is drawn, nothing to hide
    const float w = float(engine.screenWidth()), h = float(engine.screenHeight());
    for (Canvas* canvas : canvases_.canvases_.update(engine)) {
        GroupAlphas alphas;
        bool covers = false;
        walkCanvas(
            engine, *canvas,
            [&](const UiVisit& v) {
                const float a = alphas.of(v.object);
                covers = covers || coversScreen(v, a, w, h);
                // Both reasons to stop return before enter, which keeps the alpha stack balanced.
                // Once something covers, the rest of this canvas has nothing to add.
                if (a <= 0 || covers) return false;
                alphas.enter(a);
                return true;
            },
            [&](const UiVisit&) { alphas.leave(); });
        // A later covering canvas overwrites an earlier one, so the last in the list wins and the
        // most canvases can be skipped.
        if (covers) canvases_.coveringCanvas_ = canvas;
    }
    engine.graphics().setScreenCovered(canvases_.coveringCanvas_ != nullptr);
}

void CanvasPass::draw(Engine& engine, RenderDevice* device) {
    // Runs even without a device. With the default limit of 120 frames, a string last drawn at
    // frame 60 survives the check at 180 and goes at 240.
    if (engine.frame() % 60 == 0) texts_.trim(engine.frame());
    if (!device) return;
    Painter painter(*device, engine.screenWidth(), engine.screenHeight());
    const std::vector<Canvas*>& canvases = canvases_.update(engine);
    // Drawing starts at the covering canvas itself. The stored pointer is only compared with the
    // current list, so if it is no longer there, everything is drawn from index 0.
    size_t first = 0;
    for (size_t i = 0; i < canvases.size(); ++i)
        if (canvases[i] == coveringCanvas_) first = i;
    // The hidden canvases are not drawn, so their undecoded pictures are prepared here, at most
    // one per call, to spread the work over frames.
    if (coveringCanvas_ && engine.graphics().warmUpBeneath())
        for (size_t i = 0; i < first; ++i)
            if (const Texture* t = pendingPicture(engine, *canvases[i])) {
                engine.graphics().warmUp(*t);
                break;
            }
    for (size_t i = first; i < canvases.size(); ++i) {
        Canvas* canvas = canvases[i];
        GroupAlphas alphas;
        walkCanvas(
            engine, *canvas,
            [&](const UiVisit& v) {
                const float a = alphas.of(v.object);
                // Alphas multiply downwards, so nothing below a fully transparent element could
                // show either.
                if (a <= 0) return false;
                alphas.enter(a);
                // An element wholly outside its scroll view's clip shows nothing (its picture is not
                // even decoded); its children may still reach inside.
                if (v.clip && !overlaps(v.rect, *v.clip)) return true;
                // Set for each drawn element, because the one before it may have had another clip
                // or none.
                painter.clip(v.clip);
                // Image first, then text, so that text on the same object lies on top of its
                // picture.
                if (auto* img = v.object.get<UIImage>(); img && img->enabled())
                    drawImage(painter, *img, v, a);
                if (auto* txt = v.object.get<UIText>(); txt && txt->enabled())
                    drawText(engine, painter, *txt, v, a);
                return true;
            },
            [&](const UiVisit&) { alphas.leave(); });
    }
    painter.clip(std::nullopt);
}

}  // namespace tamago
