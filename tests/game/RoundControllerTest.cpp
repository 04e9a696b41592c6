// The round's frame step driven frame by frame with a stand-in arm and egg: the tap window, the top
// band, over-tapping, the start canvas, time scale 0, the logical screen and a scene that lacks part
// of the round.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "tests/game/RoundTestSupport.h"

namespace tamago::roundtest {
namespace {

constexpr const char* kPush = gm::GameMain::FryPan::ButtonFrypanPush::path;
constexpr const char* kEgg = gm::GameMain::TamagoAll::Tamago::path;

struct WindowCase {
    int tapBefore;  // frames between the tap and the first frame of contact
    bool eggGuard;  // the egg's own guard animation is up at contact
    bool guarded;
};

// GoogleTest prints a parameter through this operator, so a failing case names its frames and
// guard instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const WindowCase& c) {
    return os << "tap " << c.tapBefore << " frames before contact, egg guard " << c.eggGuard;
}

class RoundTapWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(RoundTapWindow, ATapGuardsInItsFrameAndTheThreeAfter) {
    const auto& c = GetParam();
    RoundRig rig;
    rig.holdScheduler();
    rig.frames(5);
    // The tap goes in ahead of the first frame, then tapBefore frames pass and the strike comes in
    // the next one. With 3, the strike is on the third frame after the tap's own and is still
    // guarded; with 4 the window has closed. With 0 the loop does nothing, and tap and strike
    // share a frame.
    for (int f = c.tapBefore; f > 0; --f) {
        if (f == c.tapBefore) rig.tap();
        rig.frame();
    }
    if (c.tapBefore == 0) rig.tap();
    // Raised just before contact, so it has no part in the frames before. The cases 4 and 30 with
    // this guard show that it stops a strike by itself, long after the tap's window.
    rig.egg->TamagoGuardFlag = c.eggGuard;
    rig.strike();
    EXPECT_EQ(rig.gm->guardCount, c.guarded ? 1 : 0) << c;
    EXPECT_EQ(rig.gm->damegeCount, c.guarded ? 0 : 1) << c;
    EXPECT_EQ(rig.gm->guardSelfDamege, 0) << c << ": the landing strike resets the taps";
}

INSTANTIATE_TEST_SUITE_P(Table, RoundTapWindow,
                         ::testing::Values(WindowCase{0, false, true}, WindowCase{1, false, true},
                                           WindowCase{2, false, true}, WindowCase{3, false, true},
                                           WindowCase{4, false, false}, WindowCase{5, false, false},
                                           WindowCase{4, true, true}, WindowCase{30, true, true}));

// Contact is a flag that stays up for several frames, so the strike must be settled on its rising
// edge. Resolving it on every frame would count four guards here, or a guard followed by cracks
// once the tap's window closed.
TEST(RoundTapWindow, AStrikeResolvesOnceOnTheFirstFrameOfContact) {
    RoundRig rig;
    rig.holdScheduler();
    rig.frames(3);
    rig.tap();
    rig.arm->OkanAttackFlag = true;
    rig.frame();
    EXPECT_EQ(rig.gm->guardCount, 1);
    EXPECT_TRUE(rig.took(gm::GameMain::TamagoAll::path, gm::TamagoAllSindouTrigger));
    rig.frames(3);  // the flag stays up: nothing more for this strike
    EXPECT_EQ(rig.gm->guardCount, 1);
    EXPECT_EQ(rig.gm->damegeCount, 0);
    EXPECT_FALSE(rig.took(gm::GameMain::TamagoAll::path, gm::TamagoAllSindouTrigger));
    EXPECT_TRUE(rig.engine->find(gm::GameMain::TamagoAll::Tamago::EffectTamagoGuard::path)->activeSelf());
    rig.arm->OkanAttackFlag = false;
    rig.frame();
    EXPECT_FALSE(rig.engine->find(gm::GameMain::TamagoAll::Tamago::EffectTamagoGuard::path)->activeSelf())
        << "the guard effect is hidden when contact ends";
}

// `y` is in logical units from the top of the screen; `tap` says whether a press there counts.
struct BandCase {
    float y;
    bool tap;
};

// The guard window's length is the egg's tap clip: TamagoGuardFlag from its first true key to the false
// key after it, in frames.
TEST(RoundTapWindow, TheGuardWindowIsTheFramesTheTapClipHoldsTheEggsFlag) {
    std::ifstream in(std::string(TAMAGO_RESOURCES_DIR) + "/anim/round/tamago.json");
    const auto controller = nlohmann::json::parse(in);
    const auto& tap = controller.at("clips").at("tap");
    ASSERT_EQ(tap.at("timeIn"), "frames");
    std::optional<int> up, down;
    for (const auto& track : tap.at("tracks"))
        if (track.value("field", "") == "TamagoGuardFlag")
            for (const auto& key : track.at("keys")) {
                // A key is a pair of frame and value. False keys before the first true one are
                // passed over, and the first false after it ends the window: true at 0 and false
                // at 4 would give 4 frames. Changing the clip without kGuardFrames, or the other
                // way round, fails here.
                if (key.at(1) == true && !up) up = key.at(0).get<int>();
                if (key.at(1) == false && up && !down) down = key.at(0).get<int>();
            }
    ASSERT_TRUE(up && down) << "the tap clip raises and lowers TamagoScript.TamagoGuardFlag";
    EXPECT_EQ(*down - *up, GameMainController::kGuardFrames);
}

TEST(RoundTopBand, PressesInTheTopBandAreNotTaps) {
    // 149.5 and 150.5 sit on either side of the band's edge at 150. The pointer position is
    // checked for all four, because a press in the band is still mapped though it triggers
    // nothing.
    for (const BandCase c :
         {BandCase{10, false}, BandCase{149.5f, false}, BandCase{150.5f, true}, BandCase{1100, true}}) {
        RoundRig rig;
        rig.holdScheduler();
        rig.frame();
        rig.tapAt(320, c.y);
        rig.frame();
        EXPECT_NEAR(rig.gm->GameMousePosY, c.y, 0.01f) << "y " << c.y;
        EXPECT_EQ(rig.took(kPush, gm::TapNowFryPanTrigger), c.tap) << "y " << c.y;
        EXPECT_EQ(rig.took(kEgg, gm::TapNowTamagoTrigger), c.tap) << "y " << c.y;
        EXPECT_EQ(rig.took(kEgg, gm::TapReleaseTamagoTrigger), c.tap) << "y " << c.y;
        EXPECT_EQ(rig.gm->guardSelfDamege, c.tap ? 1 : 0) << "y " << c.y;
        EXPECT_EQ(rig.gm->guardHojoTimer, c.tap ? 3 : 0) << "y " << c.y;
    }
}

// Two thumbs taking turns, as the window reports them (the first finger down drives the pointer, one
// beside it only touches): every press guards the strike after it; a finger left down guards nothing.
TEST(RoundTap, TwoThumbsTakingTurnsGuardEveryPress) {
    using T = InputEvent::Type;
    RoundRig rig;
    rig.holdScheduler();
    rig.frame();
    // Turns logical units into window pixels, with the height counted from the opposite edge: at
    // 540 × 960, s is about 0.8436, and 960 - 800 × 0.8436 is about 285. Both points are well
    // clear of the top band.
    const float s = rig.platform.height / GameMainController::kLogicalHeight;
    const Vec2 a{200 * s, rig.platform.height - 800 * s}, b{440 * s, rig.platform.height - 800 * s};
    const struct {
        const char* step;
        std::vector<InputEvent> events;
        bool strikeAfter;
    } steps[] = {
        {"A down", {{T::TouchDown, a, 1}, {T::PointerDown, a, 1}}, true},
        {"B down while A is down", {{T::TouchDown, b, 2}}, true},
        {"A up", {{T::TouchUp, a, 1}, {T::PointerUp, a, 1}}, false},
        {"A down while B is down", {{T::TouchDown, a, 1}, {T::PointerDown, a, 1}}, true},
        {"B up", {{T::TouchUp, b, 2}}, false},
        {"B down again while A is down", {{T::TouchDown, b, 2}}, true},
    };
    // Four of the six steps are presses, and each must guard exactly one strike, so the count ends
    // at 4 while the damage stays 0.
    int guards = 0;
    for (const auto& step : steps) {
        // A step's events all arrive in one frame, so finger A's touch and pointer events together
        // must count as one press.
        for (const InputEvent& e : step.events) rig.platform.input.push_back(e);
        if (step.strikeAfter) {
            rig.strike(2);
            ++guards;
        } else {
            rig.frame();
        }
        EXPECT_EQ(rig.gm->guardCount, guards) << step.step;
        EXPECT_EQ(rig.gm->damegeCount, 0) << step.step;
    }
    // Ten frames outlast the last press's window. Both fingers are still down, so if holding
    // counted as tapping, this strike would be guarded too.
    rig.frames(10);
    rig.strike(2);
    EXPECT_EQ(rig.gm->guardCount, 4) << "both fingers held: no press";
    EXPECT_EQ(rig.gm->damegeCount, 1);
}

TEST(RoundTap, ATapShowsAFunFaceOfTheRoundsCharacter) {
    RoundRig rig;
    rig.holdScheduler();
    for (int i = 0; i < 12; ++i) {
        rig.tap();
        rig.frame();
        const std::string face = rig.engine->find(gm::GameMain::TamagoAll::Tamago::TamagoBig::path)
                                     ->get<SpriteRenderer>()
                                     ->sprite->name;
        // Six characters are one digit and "/fun/", so the check covers the character as well as
        // the mood.
        EXPECT_EQ(face.substr(0, 6), std::to_string(rig.gm->tamagoCharaNum) + "/fun/");
        // Clears the over-tap count, or the third of these twelve taps would bring a crack.
        rig.gm->guardSelfDamege = 0;
    }
}

// Frames between taps, and when the crack is expected (frame index from the first tap, -1 none).
struct OverTapCase {
    const char* name;
    std::vector<int> tapFrames;
    int crackFrame;
    bool eggGuard = false;
};

TEST(RoundOverTapping, TheThirdTapCracksOnceNoGuardIsUpAndTheFourthAtOnce) {
    // A tap's window is its own frame and three more. The third tap, at 20, is covered up to 23,
    // so the crack comes at 24. With taps at 0, 1, 2 and 3, the window is still open when the
    // fourth arrives, and that one cracks in its own frame.
    const std::vector<OverTapCase> cases = {
        {"two taps are free", {0, 10}, -1},
        {"third tap cracks when its window closes", {0, 10, 20}, 24},
        {"third tap under the egg's guard waits for it", {0, 10, 20}, -1, true},
        {"fourth tap in an open window cracks at once", {0, 1, 2, 3}, 3},
    };
    for (const auto& c : cases) {
        RoundRig rig;
        rig.holdScheduler();
        // Set once and left up for all 41 frames, so the punishment for the third tap stays
        // pending throughout.
        rig.egg->TamagoGuardFlag = c.eggGuard;
        std::vector<int> cracksAt;
        for (int f = 0; f <= 40; ++f) {
            for (int t : c.tapFrames)
                if (t == f) rig.tap();
            const int before = rig.gm->damegeCount;
            rig.frame();
            // Notes each frame on which the damage rises, so a second crack would add an entry and
            // fail the comparison.
            if (rig.gm->damegeCount != before) cracksAt.push_back(f);
        }
        EXPECT_EQ(cracksAt, c.crackFrame < 0 ? std::vector<int>{} : std::vector<int>{c.crackFrame}) << c.name;
        // A crack takes the count back to 0; without one it keeps every tap, 2 or 3 in these
        // cases.
        EXPECT_EQ(rig.gm->guardSelfDamege, c.crackFrame < 0 ? static_cast<int>(c.tapFrames.size()) : 0)
            << c.name;
    }
}

// Punishment and guard are separate: the tap that cracks the egg also sets the timer to 3, and the
// strike right after it is guarded, leaving the damage at 1.
TEST(RoundOverTapping, APunishedTapStillOpensAnAssistWindow) {
    RoundRig rig;
    rig.holdScheduler();
    for (int i = 0; i < 4; ++i) {
        rig.tap();
        rig.frame();
    }
    EXPECT_EQ(rig.gm->damegeCount, 1);
    EXPECT_EQ(rig.gm->guardHojoTimer, 3);
    rig.strike();
    EXPECT_EQ(rig.gm->guardCount, 1) << "the fourth tap's window guards the strike";
}

// Two taps are free, so two before the strike and two after stay unpunished if the strike clears
// the count. If it did not, the first tap after the strike would be the third and crack the egg
// again, making 2.
TEST(RoundOverTapping, ALandingStrikeResetsTheCount) {
    RoundRig rig;
    rig.holdScheduler();
    rig.tap();
    rig.frames(10);
    rig.tap();
    rig.frames(10);
    rig.strike();
    rig.tap();
    rig.frames(10);
    rig.tap();
    rig.frames(10);
    EXPECT_EQ(rig.gm->damegeCount, 1) << "only the strike itself (unguarded) cracked";
    EXPECT_EQ(rig.gm->guardSelfDamege, 2);
}

// Six frames let each tap's window close before the next, so in an ordinary round the third tap
// would already crack the egg.
TEST(RoundOverTapping, TapsAreFreeWhileTheFinalStrikeIsPending) {
    RoundRig rig;
    rig.holdScheduler();
    rig.gm->lastAttackFlag = true;
    for (int i = 0; i < 12; ++i) {
        rig.tap();
        rig.frames(6);
    }
    EXPECT_EQ(rig.gm->damegeCount, 0);
}

TEST(RoundStartCanvas, TheFirstTapOnlyStartsItsAnimationAndTheRoundBeginsAfterIt) {
    RoundRig rig({.startCanvas = true});
    Animator* canvas = rig.startCanvas->get<Animator>();
    // At 60 frames a second this is over 3.3 seconds, longer than the 3.0 to the first attack, so
    // a countdown running behind the canvas would have shown.
    rig.frames(200);  // the mother waits
    EXPECT_DOUBLE_EQ(rig.gm->nextAttackTime, 3.0);
    rig.tap();
    rig.frame();
    EXPECT_EQ(canvas->getInteger(gm::On), 1);
    EXPECT_FALSE(rig.took(kPush, gm::TapNowFryPanTrigger));
    EXPECT_EQ(rig.gm->guardSelfDamege, 0);
    rig.frames(5);
    EXPECT_TRUE(rig.startCanvas->activeSelf()) << "until its animation switches the canvas off";
    // Plays the part of the animation's end. The controller answers in steps: the next frame
    // switches the object off with the countdown still at 3.0, and the frame after that starts it.
    rig.startCanvas->get<Canvas>()->setEnabled(false);
    rig.frame();
    EXPECT_FALSE(rig.startCanvas->activeSelf());
    EXPECT_DOUBLE_EQ(rig.gm->nextAttackTime, 3.0);
    rig.frame();
    EXPECT_LT(rig.gm->nextAttackTime, 3.0) << "the round runs from the frame after";
}

// A tap and a contact are both waiting during the pause, yet neither is judged and both clocks
// stand still. The ten frames beforehand get the round going, so the values compared are those of
// a running round.
TEST(RoundTimeScale, AtZeroOnlyThePointerIsMapped) {
    RoundRig rig;
    rig.frames(10);
    const double next = rig.gm->nextAttackTime, clock = rig.gm->gameTimer;
    rig.engine->time().setTimeScale(0);
    rig.tapAt(100, 600);
    rig.arm->OkanAttackFlag = true;
    rig.frames(3);
    EXPECT_NEAR(rig.gm->GameMousePosX, 100, 0.01f);
    EXPECT_NEAR(rig.gm->GameMousePosY, 600, 0.01f);
    EXPECT_FALSE(rig.took(kPush, gm::TapNowFryPanTrigger));
    EXPECT_EQ(rig.gm->guardSelfDamege, 0);
    EXPECT_EQ(rig.gm->guardCount + rig.gm->damegeCount, 0);
    EXPECT_DOUBLE_EQ(rig.gm->nextAttackTime, next);
    EXPECT_DOUBLE_EQ(rig.gm->gameTimer, clock);
}

TEST(RoundScreen, NarrowScreensShrinkThePlayFieldAndTheLogicalHeightIs1138) {
    struct Case {
        int w, h;
        float scale;
    };
    // The play field shrinks by the screen's ratio against 9:16: 1080 / 2340 = 0.4615, divided by
    // 0.5625, is 0.8205. 768 × 1024 is wider than 9:16 and stays at 1, so the field is never
    // enlarged here.
    for (const Case c :
         {Case{1080, 2340, 0.8205f}, Case{1080, 1920, 1}, Case{540, 960, 1}, Case{768, 1024, 1}}) {
        RoundRig rig;  // built at 540 × 960; rebuild the controller's set-up at the case's size
        rig.platform.width = c.w;
        rig.platform.height = c.h;
        // The rig has already run the set-up once, so the scale is put back to 1 to make the
        // result depend on the case's size alone.
        rig.engine->find(gm::GameMain::path)->setLocalScale({1, 1, 1});
        rig.gm->start();
        EXPECT_NEAR(rig.engine->find(gm::GameMain::path)->localScale().x, c.scale, 1e-4f)
            << c.w << "x" << c.h;
        rig.frame();
        EXPECT_FLOAT_EQ(rig.gm->GameScreenHeight, 1138) << c.w << "x" << c.h;
        // The height is fixed and the width follows the screen: 1138 × 1080 / 2340 is about 525,
        // and 1138 × 768 / 1024 is 853.5.
        EXPECT_NEAR(rig.gm->GameScreenWidth, 1138.0f * c.w / c.h, 0.01f) << c.w << "x" << c.h;
    }
}

// Building the rig counts as the first round and leaves 1 in the preferences; running the set-up
// again turns it back to 0.
TEST(RoundSetUp, ManualPicturesAlternateFromRoundToRound) {
    RoundRig first;
    EXPECT_EQ(first.engine->prefs().getInt("ManualCount"), 1);
    first.gm->start();
    EXPECT_EQ(first.engine->prefs().getInt("ManualCount"), 0);
}

TEST(RoundSetUp, ANormalFaceOfOneOfTheTwoCharactersIsShown) {
    std::set<std::string> seen;
    // One round shows one face, so forty seeds are needed to see the spread. More than six
    // different names must turn up, which a face stuck on one choice would not give.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        RoundRig rig({.seed = seed});
        const std::string face = rig.engine->find(gm::GameMain::TamagoAll::Tamago::TamagoNormal::path)
                                     ->get<SpriteRenderer>()
                                     ->sprite->name;
        EXPECT_EQ(face.substr(0, 9), std::to_string(rig.gm->tamagoCharaNum) + "/normal/");
        seen.insert(face);
    }
    EXPECT_GT(seen.size(), 6u) << "both characters and several faces turn up";
}

// Every object of the round's table, left out in turn: one report naming it, and no round.
class RoundMissingObject : public ::testing::TestWithParam<const char*> {};

// Standard error is captured before the rig exists and read after the inner block has destroyed
// it, so a report made during set-up, the frames or the teardown is counted.
TEST_P(RoundMissingObject, IsReportedOnceWithItsPathAndTheRoundDoesNotStart) {
    ::testing::internal::CaptureStderr();
    {
        RoundRig rig({.skip = GetParam()});
        rig.tap();
        // Some of the left-out paths take the arm with them, so it can be null here.
        rig.arm ? (void)(rig.arm->OkanAttackFlag = true) : (void)0;
        // Five seconds at 60 frames a second, well past the 3.0 at which a running round makes its
        // first attack. It also gives a report repeated on each frame the chance to show up in the
        // count below.
        rig.frames(300);
        EXPECT_FALSE(rig.gm->ready());
        EXPECT_NE(rig.gm->setupError().find(GetParam()), std::string::npos) << rig.gm->setupError();
        EXPECT_EQ(rig.gm->guardCount + rig.gm->damegeCount + rig.gm->guardSelfDamege, 0);
        EXPECT_EQ(rig.gm->gameTimer, 0);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    size_t count = 0;
    for (size_t at = err.find("the round does not start"); at != std::string::npos;
         at = err.find("the round does not start", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << err;
    EXPECT_NE(err.find(GetParam()), std::string::npos) << err;
}

// GoogleTest allows letters, digits and underscores in a parameter's name, and the paths contain
// slashes, so the cases are named by their index.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundMissingObject,
    ::testing::Values(gm::ParticleKiraKira::path, gm::Main_Camera::path,
                      gm::GameMain::FryPan::ButtonFrypanPush::path, gm::GameMain::TamagoAll::Tamago::path,
                      gm::GameMain::TamagoAll::Tamago::TamagoNormal::path,
                      gm::GameMain::TamagoAll::Tamago::TamagoMiddle::path, gm::GameMain::Okan::path,
                      gm::GameMain::Okan::OkanUdeAnimeONOFF::OkanUdeAnime::path,
                      gm::GameMain::TamagoAll::Kara::path, gm::GameMain::TamagoAll::Tamago::TamagoBig::path,
                      gm::GameMain::TamagoAll::Tamago::EffectTamagoGuard::path,
                      gm::Canvas::Panel::ScoreText::path, gm::GameMain::Okan::SuperOkan::MusukoSakebi::path),
    [](const auto& info) { return "Path" + std::to_string(info.index); });

}  // namespace
}  // namespace tamago::roundtest
