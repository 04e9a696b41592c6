// Components of the engine_demo scene's UI part: a button that changes a text, a slider that
// tints a picture, a filled scroll grid and immediate-mode shapes.
#include "samples/engine/DemoUi.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/gui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/world/SpriteRenderer.h"

namespace tamago {

// Four scene components that change or draw things through handles that may be empty, so each
// handle is fetched and tested just before it is used. The text and the tint change only when
// their methods are called. The grid is built in start, while the shapes are worked out afresh in
// each onGui call from the screen size and the clock.
void DemoTextCycler::Next() {
    if (texts.empty()) return;
    // Steps before it writes, so with three texts the first call from index 0 shows texts[1], and
    // index 2 wraps to 0.
    index = (index + 1) % int(texts.size());
    if (auto* t = target.get()) t->text = texts[size_t(index)];
}

void DemoTint::SetAmount(float v) {
    amount = v;
    const Color c{lerp(from.r, to.r, v), lerp(from.g, to.g, v), lerp(from.b, to.b, v), lerp(from.a, to.a, v)};
    if (auto* img = image.get()) img->color = c;
    if (auto* sr = sprite.get()) sr->color = c;
}

void DemoGridFiller::start() {
    SceneObject* tmpl = cellTemplate.get();
    if (!tmpl) return;
    tmpl->setActive(false);
    for (int i = 1; i <= count; ++i) {
        SceneObject& cell = engine().instantiate(*tmpl, &object());
        cell.setName("Cell" + std::to_string(i));
        if (auto* t = cell.getInChildren<UIText>()) t->text = std::to_string(i);
        cell.setActive(true);
    }
}

void DemoGuiShapes::onGui() {
    Gui* gui = engine().service<Gui>();
    if (!gui) return;
    const float t = float(engine().time().time());
    const float sw = float(engine().screenWidth()), sh = float(engine().screenHeight());
    // A strip of shapes along the bottom of the screen.
    gui->rect({0.05f, 0.03f, 0.14f, 0.05f}, {0.98f, 0.62f, 0.29f, 1});
    gui->triangle({0.23f, 0.03f}, {0.35f, 0.03f}, {0.29f, 0.08f}, {0.49f, 0.75f, 0.56f, 1});
    const float s = 0.5f + 0.5f * std::sin(t * 2);
    gui->line({0.39f, 0.03f}, {0.53f, 0.03f + 0.05f * s}, {0.36f, 0.29f, 0.24f, 1}, 4);
    // whiteRect is given pixels from the top: on a screen 1000 high it spans 920 to 970, level
    // with the shapes at 0.03 to 0.08 from the bottom.
    gui->whiteRect({0.57f * sw, sh * (1 - 0.08f), 0.12f * sw, 0.05f * sh}, {0.94f, 0.45f, 0.45f, 0.9f});
    GuiStyle style;
    style.fontSize = int(sh * 0.019f);
    style.color = {0.36f, 0.29f, 0.24f, 1};
    style.align = LineAlign::Center;
    gui->label({0.71f * sw, sh * (1 - 0.07f), 0.28f * sw, 0.04f * sh}, label, style);
}

}  // namespace tamago
