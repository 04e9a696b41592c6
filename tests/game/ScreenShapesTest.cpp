// Every screen on every shape: each scene and window of the game, reached as a player reaches it, on
// every device shape the program offers, on landscape windows and after a resize. Every button the
// player can press lies inside the safe area of the window, off the banner and 24 px clear of the
// rectangle ad (and clear of the share notice on the result screen), read from the scene dump that
// `--dump-at` writes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "app/Options.h"
#include "app/SceneDump.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "engine/world/Camera.h"
#include "engine/world/SpriteRenderer.h"
#include "platform/share/DesktopShare.h"
#include "tests/game/ShapeRig.h"

namespace tamago {
namespace {

using test::ScreenShape;
using test::ShapeRig;
using Json = nlohmann::json;

struct Screen {
    const char* name;
    std::function<bool(ShapeRig&)> reach;  // false: the screen could not be reached
};

bool active(ShapeRig& rig, const std::string& path) {
    SceneObject* o = rig.engine().find(path);
    return o && o->activeInHierarchy();
}

bool title(ShapeRig& rig) {
    rig.start("game_title", 300);
    return rig.engine().sceneName() == "game_title";
}
bool playing(ShapeRig& rig) {
    rig.start("game_main", 20);
    rig.tap("GameStartCanvas");
    rig.run(90);
    return !active(rig, "GameStartCanvas");
}
bool collection(ShapeRig& rig) {
    rig.saveSet({"--unlock", "0,9,41"});
    rig.start("game_collection", 40);
    return true;
}

const Screen kScreens[] = {
    {"title", title},
    {"title options",
     [](ShapeRig& rig) {
         return title(rig) && rig.tap("TitleCanvas/SafeArea/ButtonOptions") &&
                rig.runUntil([&] { return active(rig, "OptionCanvas/Root/Panel/ButtonClose"); }, 60) &&
                (rig.run(60), true);
     }},
    {"title quit dialog",
     [](ShapeRig& rig) {
         if (!title(rig)) return false;
         rig.back(60);
         return active(rig, "AppQuitCanvas/Root/Panel/ButtonYes");
     }},
    {"round start", [](ShapeRig& rig) { return rig.start("game_main", 40), active(rig, "GameStartCanvas"); }},
    {"round playing", playing},
    {"round paused",
     [](ShapeRig& rig) {
         return playing(rig) && rig.tap("Canvas/Panel/ButtonStop") &&
                (rig.run(20), active(rig, "CanvasStop"));
     }},
    {"round continue offer",
     [](ShapeRig& rig) {
         return playing(rig) && rig.runUntil([&] { return active(rig, "RewardCanvas/Window"); }, 2400) &&
                (rig.run(60), true);
     }},
    {"result", [](ShapeRig& rig) { return rig.start("Scene/game_result", 40), true; }},
    {"result full picture",
     [](ShapeRig& rig) {
         rig.start("Scene/game_result", 40);
         return rig.tap("Canvas/MiniArea/MiniButton") && (rig.run(20), active(rig, "ResultCanvas"));
     }},
    {"collection", collection},
    {"collection dish window",
     [](ShapeRig& rig) {
         collection(rig);
         SceneObject* content = rig.engine().find("Canvas/ScrollView/Viewport/Content");
         if (!content || content->children().empty()) return false;
         // The first dish (unlocked): the icon at the head of the list.
         SceneObject* icon = content->children().front().get();
         return rig.tap(icon->path()) && (rig.run(50), active(rig, "Canvas/EggInfoCanvas/Window"));
     }},
};

std::vector<ScreenShape> shapes() {
    std::vector<ScreenShape> out;
    for (const DeviceShape& d : deviceShapes()) out.push_back({d.name, d.width, d.height, d.safeArea});
    out.push_back({"landscape 1920x1080", 1920, 1080, {}});
    out.push_back({"small landscape 960x600", 960, 600, {}});
    out.push_back({"square-ish 1280x1400", 1280, 1400, {}});
    return out;
}

bool overlaps(const RectF& a, const RectF& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
RectF grown(const RectF& r, float by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}
RectF rectOf(const Json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

bool pressable(const Json& o) {
    if (!o["activeInHierarchy"].get<bool>() || !o.contains("rect")) return false;
    for (const Json& c : o["components"])
        if (c["kind"] == "Button" && c["enabled"].get<bool>() && c["interactable"].get<bool>()) return true;
    return false;
}

// A button on the screen under a window or a veil that takes the press (the title's start button
// behind the quit dialog) is not one the player can press. One off the screen always counts.
bool covered(ShapeRig& rig, const std::string& path, const RectF& r) {
    const float W = float(rig.engine().screenWidth()), H = float(rig.engine().screenHeight());
    const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    if (centre.x < 0 || centre.y < 0 || centre.x >= W || centre.y >= H) return false;
    SceneObject* hit = rig.engine().service<EventSystem>()->raycast(rig.engine(), {centre.x, H - centre.y});
    for (SceneObject* o = hit; o; o = o->parent())
        if (o->path() == path) return false;
    return true;
}

// The round's top band (score, pause button) under a window's or a panel's picture: one drawn at half
// opacity or more that does not cover the whole screen (a veil), whichever canvas is on top.
std::vector<std::string> crowdedTopBand(ShapeRig& rig, const Json& dump) {
    std::vector<std::string> out;
    if (rig.engine().sceneName() != "game_main") return out;
    const float W = float(rig.engine().screenWidth()), H = float(rig.engine().screenHeight());
    std::vector<std::pair<std::string, RectF>> band, panels;
    for (const Json& o : dump["objects"]) {
        if (!o["activeInHierarchy"].get<bool>() || !o.contains("rect")) continue;
        const std::string path = o["path"];
        const RectF r = rectOf(o["rect"]);
        if (path.starts_with("Canvas/Panel/")) {
            band.push_back({path, r});
            continue;
        }
        SceneObject* obj = rig.engine().find(path);
        auto* image = obj ? obj->get<UIImage>() : nullptr;
        if (!image || !image->enabled() || !image->sprite) continue;
        float alpha = image->color.a;
        for (SceneObject* p = obj; p; p = p->parent())
            if (auto* group = p->get<CanvasGroup>()) alpha *= group->alpha;
        if (alpha < 0.5f || (r.x <= 0 && r.y <= 0 && r.x + r.w >= W && r.y + r.h >= H)) continue;
        panels.push_back({path, r});
    }
    for (const auto& [hud, h] : band)
        for (const auto& [panel, p] : panels)
            if (overlaps(h, p)) out.push_back(hud + " lies under " + panel);
    return out;
}

// Every fault of the screen as it is now, one line each.
std::vector<std::string> faults(ShapeRig& rig) {
    const Json dump = dumpScene(rig.engine());
    const float W = float(rig.engine().screenWidth()), H = float(rig.engine().screenHeight());
    const RectF safeUp = rig.engine().safeArea();
    const RectF safe{safeUp.x, H - safeUp.y - safeUp.h, safeUp.w, safeUp.h};
    std::map<std::string, RectF> viewports;  // a scroll view shows its content only inside itself
    for (const Json& o : dump["objects"])
        for (const Json& c : o["components"])
            if (c["kind"] == "ScrollRect" && o.contains("rect")) viewports[o["path"]] = rectOf(o["rect"]);
    std::vector<std::string> out = crowdedTopBand(rig, dump);
    // A desktop share shows its notice over the result screen for a few seconds.
    const bool shares = rig.engine().sceneName() == "Scene/game_result";
    const RectF notice = DesktopShareTarget::noticeRect(W, H);
    if (shares)
        for (const auto& view : rig.ads().shownViews())
            if (overlaps(notice, view.rect)) out.push_back("the share notice covers the " + view.kind);
    for (const Json& o : dump["objects"]) {
        if (!pressable(o)) continue;
        const std::string path = o["path"];
        RectF r = rectOf(o["rect"]);
        if (r.x <= 0 && r.y <= 0 && r.x + r.w >= W && r.y + r.h >= H) continue;  // a backdrop that closes
        if (covered(rig, path, r)) continue;
        for (const auto& [view, v] : viewports)
            if (path.starts_with(view + "/")) {
                const float x0 = std::max(r.x, v.x), y0 = std::max(r.y, v.y);
                const float x1 = std::min(r.x + r.w, v.x + v.w), y1 = std::min(r.y + r.h, v.y + v.h);
                r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
            }
        if (r.w <= 0 || r.h <= 0) continue;  // scrolled out of its view
        std::ostringstream where;
        where << path << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        const float e = 0.5f;
        if (r.x < safe.x - e || r.y < safe.y - e || r.x + r.w > safe.x + safe.w + e ||
            r.y + r.h > safe.y + safe.h + e)
            out.push_back(where.str() + " leaves the safe area");
        if (shares && overlaps(r, notice)) out.push_back(where.str() + " lies under the share notice");
        for (const auto& view : rig.ads().shownViews()) {
            if (view.kind == "banner" && overlaps(r, view.rect))
                out.push_back(where.str() + " lies under the banner");
            if (view.kind == "rectangle" && overlaps(r, grown(view.rect, 24)))
                out.push_back(where.str() + " is not 24 px clear of the rectangle ad");
        }
    }
    return out;
}

std::string shapeName(const ScreenShape& s) {
    return s.name + " (" + std::to_string(s.w) + "x" + std::to_string(s.h) + ")";
}

TEST(ScreenShapes, EveryButtonOfEveryScreenLiesInsideTheSafeAreaAndOffTheAdsOnEveryShape) {
    for (const ScreenShape& shape : shapes())
        for (const Screen& screen : kScreens) {
            ShapeRig rig(shape);
            ASSERT_TRUE(screen.reach(rig)) << screen.name << " on " << shapeName(shape);
            for (const std::string& f : faults(rig))
                ADD_FAILURE() << screen.name << " on " << shapeName(shape) << ": " << f;
        }
}

TEST(ScreenShapes, AWindowResizedOnAScreenRefitsIt) {
    // A portrait window made landscape and back, as a player drags it or presses F11.
    const ScreenShape portrait{"window", 540, 960, {}};
    const ScreenShape resized[] = {
        {"window", 960, 600, {}}, {"window", 1280, 1400, {}}, {"window", 1920, 1080, {}}};
    for (const Screen& screen : kScreens)
        for (const ScreenShape& to : resized) {
            ShapeRig rig(portrait);
            ASSERT_TRUE(screen.reach(rig)) << screen.name;
            rig.reshape(to);
            rig.run(2);
            for (const std::string& f : faults(rig))
                ADD_FAILURE() << screen.name << " resized to " << shapeName(to) << ": " << f;
        }
}

TEST(ScreenShapes, ThePauseButtonIsNeverAPlayTapOnAnyShape) {
    for (const ScreenShape& shape : shapes()) {
        SCOPED_TRACE(shapeName(shape));
        ShapeRig rig(shape);
        ASSERT_TRUE(playing(rig));
        auto* round = rig.at<GameMainController>("GameMain");
        round->nextAttackTime = 1e9;  // no strike meanwhile
        rig.run(5);
        const auto r = screenRect(*rig.engine().find("Canvas/Panel/ButtonStop"), rig.engine());
        ASSERT_TRUE(r);
        const Vec2 lowEdge{r->x + r->w / 2, r->y + 2};  // the button's lowest pixels (bottom-left origin)
        rig.platform().input.push_back({InputEvent::Type::PointerDown, lowEdge});
        rig.run(1);
        EXPECT_EQ(round->guardSelfDamege, 0) << "not counted as a tap";
        EXPECT_EQ(round->guardHojoTimer, 0) << "no assist window";
        rig.platform().input.push_back({InputEvent::Type::PointerUp, lowEdge});
        rig.run(1);
        EXPECT_EQ(rig.engine().time().timeScale(), 0) << "the press pauses";
        ASSERT_TRUE(rig.tap("Canvas/Panel/ButtonStop"));
        EXPECT_EQ(rig.engine().time().timeScale(), 1) << "pressed again, it resumes";
        EXPECT_FALSE(active(rig, "CanvasStop"));
    }
}

// The mother's head on the screen (origin bottom-left): the box of the face she wears, bun included.
std::optional<RectF> headOnScreen(ShapeRig& rig) {
    Camera* camera = Camera::main(rig.engine());
    if (!camera) return std::nullopt;
    for (const char* face : {"GameMain/Okan/OkanKao", "GameMain/Okan/OkanKao2", "GameMain/Okan/OkanKao3"}) {
        SceneObject* o = rig.engine().find(face);
        auto* sprite = o ? o->get<SpriteRenderer>() : nullptr;
        if (!o || !o->activeInHierarchy() || !sprite || !sprite->sprite) continue;
        const Sprite& s = *sprite->sprite;
        const float w = s.region.w / s.pixelsPerUnit, h = s.region.h / s.pixelsPerUnit;
        const float x0 = -s.pivot.x * w, y0 = -s.pivot.y * h;
        const Affine2 m = o->worldMatrix();
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const Vec2 corner : {Vec2{x0, y0}, Vec2{x0 + w, y0}, Vec2{x0, y0 + h}, Vec2{x0 + w, y0 + h}}) {
            const Vec2 p = camera->worldToScreen(m.apply(corner));
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        return RectF{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    return std::nullopt;
}

// A landscape window or a phone turned on its side: the world stands taller than the HUD there, and
// the score plate must still keep off her head all through the round, her moods and lunges included.
TEST(ScreenShapes, TheScorePlateDoesNotOverlapTheMotherOnLandscapeShapes) {
    std::vector<ScreenShape> landscape = {{"phone turned 2532x1170", 2532, 1170, {}},
                                          {"page turned 844x390", 844, 390, {}}};
    for (const ScreenShape& s : shapes())
        if (s.w > s.h) landscape.push_back(s);
    for (const ScreenShape& shape : landscape) {
        SCOPED_TRACE(shapeName(shape));
        ShapeRig rig(shape);
        ASSERT_TRUE(playing(rig));
        auto* round = rig.at<GameMainController>("GameMain");
        int seen = 0;
        bool super = false;
        for (int frame = 0; frame < 1500 && !active(rig, "RewardCanvas/Window"); frame += 10) {
            if (frame == 100) {  // her super mood from here on
                round->OkanHate = 100;
                round->CheckOkanState(0);
            }
            rig.run(10);
            const auto plate = screenRect(*rig.engine().find("Canvas/Panel/ScorePlate"), rig.engine());
            const auto text = screenRect(*rig.engine().find("Canvas/Panel/ScoreText"), rig.engine());
            const auto head = headOnScreen(rig);
            ASSERT_TRUE(plate && text && head);
            ++seen;
            super = super || round->okanState != GameMainController::kMoodCalm;
            EXPECT_FALSE(overlaps(*plate, *head) || overlaps(*text, *head))
                << "frame " << frame << ": plate " << plate->x << "," << plate->y << " " << plate->w << "x"
                << plate->h << ", head " << head->x << "," << head->y << " " << head->w << "x" << head->h;
            if (HasFailure()) return;
        }
        EXPECT_GT(seen, 20);
        EXPECT_TRUE(super) << "her super mood was on the screen too";
    }
}

// What the result shows of the round is the portrait play field, never a strip of a wide window: the
// part of the screen between the field's corners, at 9:16.
TEST(ScreenShapes, TheResultsCaptureIsThePlayFieldOnEveryShape) {
    for (const ScreenShape& shape : shapes()) {
        SCOPED_TRACE(shapeName(shape));
        ShapeRig rig(shape);
        rig.start("game_main", 5);
        auto* round = rig.at<GameMainController>("GameMain");
        ASSERT_NE(round, nullptr);
        const RectI area = round->playArea();
        EXPECT_LE(std::abs(area.w * 16 - area.h * 9), 16) << area.w << "x" << area.h << " is not 9:16";
        // The field: the camera's whole height at 9:16 about the origin, at the play field's scale.
        const float s = rig.engine().find("GameMain")->localScale().x;
        Camera* camera = Camera::main(rig.engine());
        ASSERT_NE(camera, nullptr);
        const float half = camera->orthographicSize * s;
        const Vec2 low = camera->worldToScreen({-half * 0.5625f, -half});
        const Vec2 high = camera->worldToScreen({half * 0.5625f, half});
        const float H = float(rig.engine().screenHeight());
        EXPECT_NEAR(area.x, low.x, 2);
        EXPECT_NEAR(area.x + area.w, high.x, 2);
        EXPECT_NEAR(area.y, H - high.y, 2);
        EXPECT_NEAR(area.y + area.h, H - low.y, 2);
    }
}

// The smallest text the player reads on a screen: every worded text drawn on an enabled canvas, not
// faded out and on the screen, at its font size in canvas units times its canvas's pixel scale.
std::optional<std::pair<float, std::string>> smallestText(ShapeRig& rig) {
    Engine& engine = rig.engine();
    const RectF screen{0, 0, float(engine.screenWidth()), float(engine.screenHeight())};
    std::optional<std::pair<float, std::string>> out;
    for (Canvas* canvas : canvasesInOrder(engine))
        walkCanvas(engine, *canvas, [&](const UiVisit& v) {
            float alpha = 1;
            for (SceneObject* p = &v.object; p; p = p->parent())
                if (auto* group = p->get<CanvasGroup>()) alpha *= group->alpha;
            if (alpha <= 0.01f) return false;
            auto* text = v.object.get<UIText>();
            if (!text || !text->enabled() || text->color.a <= 0.01f ||
                text->text.find_first_not_of(" \n") == std::string::npos)
                return true;
            const RectF seen = *intersect(*intersect(v.rect, screen), v.clip);
            if (seen.w <= 0 || seen.h <= 0) return true;
            const float px = float(text->fontSize) * v.scale;
            if (!out || px < out->first) out = {px, v.object.path()};
            return true;
        });
    return out;
}

// On a small landscape window the screens grow into the room the sides leave: no text under 16 px.
TEST(ScreenShapes, TextsAreReadableOnASmallLandscapeWindow) {
    const ScreenShape shape{"small landscape", 960, 600, {}};
    for (const Screen& screen : kScreens) {
        ShapeRig rig(shape);
        ASSERT_TRUE(screen.reach(rig)) << screen.name;
        if (const auto small = smallestText(rig))
            EXPECT_GE(small->first, 16.0f) << screen.name << ": " << small->second;
    }
}

}  // namespace
}  // namespace tamago
