// Translating SDL events: touches arrive once, positions count from the bottom in drawing pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/world/BoxCollider2D.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlWindowPlatform.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

using T = InputEvent::Type;

// Takes x and y in window points from the top-left, as SDL reports the mouse. The default `which`
// of 0 stands for a real mouse, as opposed to SDL_TOUCH_MOUSEID.
SDL_Event mouseButton(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top-left, not in points
// as for the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// What one send() produced. Input for the game and changes in the program's life come out in
// separate lists, so their order relative to each other is not kept.
struct Translated {
    std::vector<InputEvent> input;
    std::vector<AppEvent> app;
};

// GoogleTest builds a new fixture for each test, so a button, finger or pause left open in one
// test does not reach the next.
class Events : public ::testing::Test {
  protected:
    SdlEventTranslator tr;
    void SetUp() override { tr.setSizes(100, 200, 200, 400); }  // a high-DPI window: 2 pixels per point
    // The lists start empty on each call, but the translator keeps its state from one call to the
    // next. The action returned by translate() is dropped here; a test that needs it calls
    // translate() itself.
    Translated send(std::initializer_list<SDL_Event> events) {
        Translated t;
        for (const SDL_Event& e : events) tr.translate(e, t.input, t.app);
        return t;
    }
};

TEST_F(Events, MouseClicksBecomePointerEventsInDrawingPixelsFromTheBottom) {
    auto t = send({mouseButton(true, 10, 20), mouseButton(false, 10, 20)});
    ASSERT_EQ(t.input.size(), 2u);
    EXPECT_EQ(t.input[0].type, T::PointerDown);
    // At 2 pixels per point, (10, 20) is (20, 40) from the top, and 400 - 40 = 360 from the
    // bottom.
    EXPECT_EQ(t.input[0].position, (Vec2{20, 360}));
    EXPECT_EQ(t.input[1].type, T::PointerUp);
}

// SDL also reports a touch as a mouse event marked SDL_TOUCH_MOUSEID. The translator already makes
// pointer events from the finger, so letting these through would press twice for one touch.
TEST_F(Events, MouseEventsMadeUpFromTouchesAreDropped) {
    auto t = send({finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f), mouseButton(true, 25, 100, SDL_TOUCH_MOUSEID),
                   finger(SDL_FINGERUP, 7, 0.25f, 0.5f), mouseButton(false, 25, 100, SDL_TOUCH_MOUSEID)});
    std::vector<T> types;
    for (auto& e : t.input) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<T>{T::TouchDown, T::PointerDown, T::TouchUp, T::PointerUp}));
    // 0.25 of 200 pixels is 50, and half of 400 is 200 from either edge.
    EXPECT_EQ(t.input[1].position, (Vec2{50, 200}));
}

// The second finger gives touch events only. It does not take the pointer over when the first one
// lifts, so its own release brings no second PointerUp.
TEST_F(Events, OnlyTheFirstFingerDrivesThePointer) {
    auto t = send({finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f),
                   finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), finger(SDL_FINGERUP, 1, 0.1f, 0.1f),
                   finger(SDL_FINGERUP, 2, 0.8f, 0.8f)});
    std::vector<std::pair<T, int>> got;
    for (auto& e : t.input) got.push_back({e.type, e.touchId});
    EXPECT_EQ(got, (std::vector<std::pair<T, int>>{{T::TouchDown, 1},
                                                   {T::PointerDown, 1},
                                                   {T::TouchDown, 2},
                                                   {T::TouchMove, 2},
                                                   {T::TouchUp, 1},
                                                   {T::PointerUp, 1},
                                                   {T::TouchUp, 2}}));
    // 0.9 of 200 is 180 across, and 400 - 0.9 * 400 = 40 up from the bottom. The tolerance covers
    // 0.9f not being exact.
    EXPECT_NEAR(t.input[2].position.x, 180, 1e-3);
    EXPECT_NEAR(t.input[2].position.y, 40, 1e-3);
}

// The right button gives nothing, and a second left press with no release between gives nothing
// either, so three events leave one.
TEST_F(Events, OtherButtonsAndRepeatedPressesAreIgnored) {
    auto t = send(
        {mouseButton(true, 1, 1, 0, SDL_BUTTON_RIGHT), mouseButton(true, 1, 1), mouseButton(true, 1, 1)});
    ASSERT_EQ(t.input.size(), 1u);
    EXPECT_EQ(t.input[0].type, T::PointerDown);
}

TEST_F(Events, EscapeIsBackF11AsksForFullscreenAndF12ForABugReport) {
    auto t = send({key(SDLK_ESCAPE), key(SDLK_AC_BACK)});
    ASSERT_EQ(t.input.size(), 2u);
    EXPECT_EQ(t.input[0].type, T::Back);
    std::vector<InputEvent> in;
    std::vector<AppEvent> app;
    // Called directly because the answer is the returned action, which send() does not hand back.
    EXPECT_EQ(tr.translate(key(SDLK_F11), in, app), SdlEventTranslator::Action::ToggleFullscreen);
    EXPECT_EQ(tr.translate(key(SDLK_F12), in, app), SdlEventTranslator::Action::Report);
    EXPECT_TRUE(in.empty()) << "neither reaches the game, so a recording does not hold them";
}

// Losing focus and being minimised each ask for a pause, and coming back likewise arrives as two
// events. The translator reports only the changes of state, so four window events become two.
TEST_F(Events, FocusAndMinimisingPauseOnceAndResumeOnce) {
    auto t = send({window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_MINIMIZED),
                   window(SDL_WINDOWEVENT_RESTORED), window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_EQ(t.app, (std::vector<AppEvent>{AppEvent::Pause, AppEvent::Resume}));
    EXPECT_FALSE(tr.paused());
}

// Closing the window and SDL_QUIT each give Quit, even on the same translator: unlike a pause, a
// second one is not held back.
TEST_F(Events, ClosingTheWindowQuits) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto t = send({window(SDL_WINDOWEVENT_CLOSE)});
    EXPECT_EQ(t.app, (std::vector<AppEvent>{AppEvent::Quit}));
    EXPECT_EQ(send({quit}).app, (std::vector<AppEvent>{AppEvent::Quit}));
}

TEST(WebAddress, OnlyPlainWebAddressesAreOpened) {
    EXPECT_TRUE(isWebAddress("https://example.org/privacy"));
    EXPECT_TRUE(isWebAddress("http://example.org"));
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "-https://x", "https://a b", "", "ftp://x"})
        EXPECT_FALSE(isWebAddress(bad)) << bad;
}

// The name also becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct HitCase {
    const char* name;
    float rotation;
    Vec3 scale;
    Vec2 offset;
    Vec2 point;
    bool inside;
};
// GoogleTest finds this by argument lookup and prints the name; without it a case would be shown
// as raw bytes.
void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

class ColliderHit : public ::testing::TestWithParam<HitCase> {};

// The 2 by 1 box is centred on the object at (1, 1), so unturned and unscaled it covers x 0 to 2
// and y 0.5 to 1.5.
TEST_P(ColliderHit, FollowsTheObjectsTransform) {
    const HitCase& c = GetParam();
    Engine engine(EngineConfig{}, nullptr);
    SceneObject& o = engine.createObject("Button");
    o.setLocalPosition({1, 1, 0});
    o.setRotation(c.rotation);
    o.setLocalScale(c.scale);
    BoxCollider2D& box = o.add<BoxCollider2D>();
    box.size = {2, 1};
    box.offset = c.offset;
    EXPECT_EQ(box.containsWorldPoint(c.point), c.inside) << c.name;
}

// Turned by 90 degrees the box covers x 0.5 to 1.5 and y 0 to 2, so (1, 1.9) is in and (1.9, 1)
// out. Doubled it reaches x 3 and y 2; moved by an offset of 1 it covers x 1 to 3. A zero scale
// leaves no area, so even the centre misses.
INSTANTIATE_TEST_SUITE_P(Cases, ColliderHit,
                         ::testing::Values(HitCase{"centre", 0, {1, 1, 1}, {}, {1, 1}, true},
                                           HitCase{"insideWide", 0, {1, 1, 1}, {}, {1.9f, 1.4f}, true},
                                           HitCase{"aboveTheTop", 0, {1, 1, 1}, {}, {1, 1.6f}, false},
                                           HitCase{"turnedNowTall", 90, {1, 1, 1}, {}, {1, 1.9f}, true},
                                           HitCase{"turnedNotWide", 90, {1, 1, 1}, {}, {1.9f, 1}, false},
                                           HitCase{"scaledUp", 0, {2, 2, 1}, {}, {2.9f, 1.9f}, true},
                                           HitCase{"offset", 0, {1, 1, 1}, {1, 0}, {2.9f, 1}, true},
                                           HitCase{"squashedFlat", 0, {0, 1, 1}, {}, {1, 1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamago::test
