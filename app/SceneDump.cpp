// Scene tree to JSON: paths, active flags, screen rectangles and the fields worth checking.
#include "app/SceneDump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/Files.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/world/Camera.h"
#include "engine/world/SpriteRenderer.h"

namespace tamago {

namespace {

using Json = nlohmann::json;

// Turns the live scene into one JSON document for tests and tools. dumpScene walks the tree from
// each root, and walk adds one entry per object to a flat list, asking componentJson for its
// components and working out its rectangle on the screen. SceneDumper calls this at the end of
// chosen frames and writes the result to a file. Object rectangles are turned from a lower-left to
// a top-left origin on the way out.
std::string hexColor(Color c) {
    // Clamping comes first, so a colour outside 0 to 1 still gives two hex digits. 0.5 becomes
    // 127.5, which rounds to 128, or "80".
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    char buf[12];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

Json rectJson(RectF r) {
    auto round2 = [](float v) { return std::round(v * 100) / 100; };
    return Json::array({round2(r.x), round2(r.y), round2(r.w), round2(r.h)});
}

std::string spriteName(const std::shared_ptr<Sprite>& s) {
    return s ? s->name : std::string();
}

// The bounding box of a world sprite on the screen, top-left origin.
std::optional<RectF> spriteScreenRect(const SpriteRenderer& r, Camera* camera, int sw, int sh) {
    // Without a sprite or a camera there is no place on the screen, and walk then leaves "rect"
    // out.
    if (!r.sprite || !camera) return std::nullopt;
    const Sprite& s = *r.sprite;
    // Pixels become world units, and the pivot becomes the local origin. A region 100 pixels wide
    // at 50 pixels per unit is 2 units wide, and with a pivot of 0.5 it runs from -1 to 1.
    const float w = s.region.w / s.pixelsPerUnit, h = s.region.h / s.pixelsPerUnit;
    const float x0 = -s.pivot.x * w, y0 = -s.pivot.y * h;
    const Affine2 m = r.object().worldMatrix();
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    // All four corners are transformed because a rotated or mirrored sprite can have any of them
    // outermost. The limits start inverted, so the first corner sets all four.
    for (Vec2 corner : {Vec2{x0, y0}, Vec2{x0 + w, y0}, Vec2{x0, y0 + h}, Vec2{x0 + w, y0 + h}}) {
        const Vec2 p = camera->worldToScreen(m.apply(corner), sw, sh);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The upper edge, maxY, becomes the top. On a screen 960 high, a sprite from y 100 to 300 gets
    // top 660 and height 200.
    return RectF{minX, float(sh) - maxY, maxX - minX, maxY - minY};
}

// Writes kind and enabled for any component, then the extras of the first type in the chain that
// matches, then the registered number fields. A class derived from another in the chain would have
// to be tested before its base.
Json componentJson(const Component& c) {
    Json j;
    j["kind"] = c.kind() ? c.kind()->name : std::string("?");
    j["enabled"] = c.enabled();
    if (auto* t = dynamic_cast<const UIText*>(&c)) {
        j["text"] = t->text;
        j["color"] = hexColor(t->color);
    } else if (auto* i = dynamic_cast<const UIImage*>(&c)) {
        j["sprite"] = spriteName(i->sprite);
        j["color"] = hexColor(i->color);
    } else if (auto* r = dynamic_cast<const SpriteRenderer*>(&c)) {
        j["sprite"] = spriteName(r->sprite);
        j["color"] = hexColor(r->color);
    } else if (auto* s = dynamic_cast<const Slider*>(&c)) {
        j["value"] = s->value;
        j["interactable"] = s->interactable;
    } else if (auto* b = dynamic_cast<const Button*>(&c)) {
        j["interactable"] = b->interactable;
    } else if (auto* g = dynamic_cast<const CanvasGroup*>(&c)) {
        j["alpha"] = g->alpha;
    } else if (auto* a = dynamic_cast<const Animator*>(&c)) {
        j["state"] = std::string(a->currentStateName());
        if (a->controller) {
            Json ints = Json::object(), bools = Json::object();
            for (const AnimParameter& p : a->controller->parameters) {
                // Only whole-number and boolean parameters are written; those of other types are
                // left out.
                if (p.type == ParamType::Int) ints[p.name] = a->getInteger(p.name);
                if (p.type == ParamType::Bool) bools[p.name] = a->getBool(p.name);
            }
            j["ints"] = ints;
            j["bools"] = bools;
        }
    }
    // The registered number fields of any kind (flags, counters, volumes).
    if (c.kind()) {
        Json fields = Json::object();
        for (const FieldInfo& f : c.kind()->fields) {
            // A field without a number getter, such as a text or a reference, is skipped. The
            // getter answers a float for every numeric type, so booleans and integers are turned
            // back below to look like themselves in the JSON.
            if (!f.getNumber) continue;
            const float v = f.getNumber(&c);
            if (f.numeric == NumericType::Bool)
                fields[f.name] = v != 0;
            else if (f.numeric == NumericType::Int)
                fields[f.name] = int(std::lround(v));
            else
                fields[f.name] = v;
        }
        if (!fields.empty()) j["fields"] = fields;
    }
    return j;
}

// Adds the object and then its children, so a parent stands before its descendants. A removed
// object takes its whole subtree out of the dump, while an inactive one is still listed with its
// flags.
void walk(const SceneObject& o, Engine& engine, Camera* camera, Json& out) {
    if (o.removed()) return;
    const int sw = engine.screenWidth(), sh = engine.screenHeight();
    Json j;
    j["path"] = o.path();
    j["activeSelf"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    std::optional<RectF> rect;
    // A UI element's rectangle comes from the layout, and a world sprite is measured only when the
    // object is not UI. Both end up with a top-left origin; for the layout's rectangle the top is
    // the screen height less its upper edge.
    if (o.hasRect() || canvasOf(o)) {
        if (auto r = screenRect(o, engine)) rect = RectF{r->x, float(sh) - (r->y + r->h), r->w, r->h};
    } else if (auto* sr = o.get<SpriteRenderer>()) {
        rect = spriteScreenRect(*sr, camera, sw, sh);
    }
    if (rect) j["rect"] = rectJson(*rect);
    Json comps = Json::array();
    for (const auto& c : o.components())
        if (!c->removed()) comps.push_back(componentJson(*c));
    j["components"] = comps;
    out.push_back(std::move(j));
    for (const auto& ch : o.children()) walk(*ch, engine, camera, out);
}

}  // namespace

nlohmann::json dumpScene(Engine& engine) {
    Json doc;
    doc["frame"] = engine.frame();
    doc["scene"] = engine.sceneName();
    doc["screen"] = Json::array({engine.screenWidth(), engine.screenHeight()});
    const RectF safe = engine.safeArea();
    doc["safeArea"] = rectJson(safe);
    Json objects = Json::array();
    // Looked up once for the whole walk. If there is no main camera, world sprites are still
    // listed, but without a rectangle.
    Camera* camera = Camera::main(engine);
    for (const auto& r : engine.roots()) walk(*r, engine, camera, objects);
    doc["objects"] = std::move(objects);
    return doc;
}

// Does nothing on frames that were not asked for, so the cost of the walk falls only on the listed
// ones.
void SceneDumper::afterFrame(Engine& engine) {
    if (!frames_.count(engine.frame())) return;
    std::error_code ec;
    // The error code is not examined here: if the folder cannot be made, the write below fails and
    // reports the path. The run goes on either way.
    std::filesystem::create_directories(dir_, ec);
    const std::string text = dumpScene(engine).dump(1);
    const auto file = dir_ / ("scene-" + std::to_string(engine.frame()) + ".json");
    if (!writeFileAtomically(file, text))
        std::fprintf(stderr, "tamago: cannot write %s\n", file.string().c_str());
}

}  // namespace tamago
