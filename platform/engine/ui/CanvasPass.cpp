// Drawing canvases: images (tinted by their button), texts with their outline, clipped by scroll views.
#include "platform/engine/ui/CanvasPass.h"

#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Font.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Painter.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiTree.h"

namespace tamago {

namespace {

// Draws the canvases' images and texts through a painter. The draw call walks each canvas tree,
// carrying the alpha of the enclosing groups on a stack, and passes what it finds to drawImage and
// drawText. Images are cut from their texture by a region converted to fractions, so x 64 in a
// texture 128 wide becomes 0.5. Texts come ready coloured from a cache, which this pass also
// trims.
RectF spriteUv(const Sprite& s) {
    const float tw = float(s.texture->width()), th = float(s.texture->height());
    // A texture without area would mean dividing by zero, so the full range is used instead.
    if (tw <= 0 || th <= 0) return {0, 0, 1, 1};
    return {s.region.x / tw, s.region.y / th, s.region.w / tw, s.region.h / th};
}

void drawImage(Painter& painter, const UIImage& img, const UiVisit& v, float alpha) {
    Color color = img.color;
    const Sprite* sprite = img.sprite.get();
    // Only an enabled button on the same object tints the image, and its pressed sprite takes over
    // only if one is set.
    if (auto* button = v.object.get<Button>(); button && button->enabled()) {
        color = color * button->currentTint();
        if (button->isPressed() && button->pressedSprite) sprite = button->pressedSprite.get();
    }
    color.a *= alpha;
    // An image without a sprite or texture is still drawn, as a plain coloured rectangle.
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
    // The canvas scale goes into the font size, so the text is laid out at its final size: 20 at
    // scale 1.5 gives 30.
    req.size = int(std::lround(t.fontSize * v.scale));
    req.face = fontFaceFor(engine.language());
    // 0 stands for no wrapping, so a box narrower than one pixel is raised to 1 to keep it from
    // meaning that.
    req.wrapWidth = t.wrap ? std::max(1, int(v.rect.w)) : 0;
    req.align = h == HAlign::Left     ? LineAlign::Left
                : h == HAlign::Center ? LineAlign::Center
                                      : LineAlign::Right;
    TextStyle style;
    style.color = t.color;
    if (t.outline && t.outlineDistance > 0) {
        style.outlineColor = t.outlineColor;
        style.outlinePx = t.outlineDistance * v.scale;
    }
    const TextCache::Entry* e = texts_.get(engine, req, style);
    if (!e) return;
    const float w = float(e->width), hgt = float(e->height);
    // In a box at x 100 and 200 wide, a centred text of 60 starts at 170.
    float x = h == HAlign::Left     ? v.rect.x
              : h == HAlign::Center ? v.rect.x + (v.rect.w - w) / 2
                                    : v.rect.x + v.rect.w - w;
    const VAlign va = verticalOf(t.alignment);
    // y is the lower edge and grows upwards, so top alignment adds the spare height.
    float y = va == VAlign::Top      ? v.rect.y + v.rect.h - hgt
              : va == VAlign::Middle ? v.rect.y + (v.rect.h - hgt) / 2
                                     : v.rect.y;
    // Whole pixel positions keep the text's texture from being smeared between neighbouring
    // pixels.
    x = std::round(x);
    y = std::round(y);
    // The colours are in the texture; only the canvas groups' alpha is applied here.
    const float pad = float(e->pad);
    // The texture has a margin of pad on each side. Alignment used the size without it, so the
    // rectangle grows outwards here and the letters stay in place.
    painter.rect({x - pad, y - pad, w + 2 * pad, hgt + 2 * pad}, Color{1, 1, 1, alpha}, e->texture.get());
}

void CanvasPass::draw(Engine& engine, RenderDevice* device) {
    // Comes before the device test so that the cache is trimmed without a renderer too.
    if (engine.frame() % 60 == 0) texts_.trim(engine.frame());
    if (!device) return;
    Painter painter(*device, engine.screenWidth(), engine.screenHeight());
    for (Canvas* canvas : canvasesInOrder(engine)) {
        // The starting 1 gives the root object a value to multiply.
        std::vector<float> alphas{1};
        walkCanvas(
            engine, *canvas,
            [&](const UiVisit& v) {
                float a = alphas.back();
                // Nested groups multiply: 0.5 inside 0.5 gives 0.25.
                for (auto* g : v.object.getAll<CanvasGroup>())
                    if (g->enabled()) a *= g->alpha;
                // Leaves before the push, so the stack stays balanced only if walkCanvas makes no
                // closing call for a refused object.
                if (a <= 0) return false;
                alphas.push_back(a);
                painter.clip(v.clip);
                if (auto* img = v.object.get<UIImage>(); img && img->enabled())
                    drawImage(painter, *img, v, a);
                // Follows the image so that a text on the same object lies on top of it.
                if (auto* txt = v.object.get<UIText>(); txt && txt->enabled())
                    drawText(engine, painter, *txt, v, a);
                return true;
            },
            [&](const UiVisit&) { alphas.pop_back(); });
    }
    // Drops the clip left by the last visited object.
    painter.clip(std::nullopt);
}

}  // namespace tamago
