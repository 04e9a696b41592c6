// The round's picture agrees with its guard: in every frame that a tap guards (the tap's own frame and
// the assist frames after it) the drawn pan stands over the egg, on the real scene and its clips.
#include <gtest/gtest.h>

#include "app/SceneDump.h"
#include "tests/game/ShapeRig.h"

namespace tamago {
namespace {

// The top edge of an object's drawn rectangle (window pixels from the top), from the scene dump.
float topOf(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path && o.contains("rect")) return o["rect"][1].get<float>();
    ADD_FAILURE() << "no rectangle for " << path;
    return 0;
}

TEST(RoundPan, StandsOverTheEggInEveryFrameATapGuardsAlsoWhenTappedAgain) {
    test::ShapeRig rig({"phone", 540, 960, {}});
    rig.start("game_main", 20);
    rig.tap("GameStartCanvas");
    rig.run(90);
    auto* round = rig.at<GameMainController>("GameMain");
    ASSERT_TRUE(round);
    round->nextAttackTime = 1e9;  // no strike: the egg stays where it stands
    rig.run(30);
    const Vec2 play{270, 300};  // the middle of the play area, pixels from the bottom
    for (int tap = 0; tap < 2; ++tap) {
        rig.platform().input.push_back({InputEvent::Type::PointerDown, play});
        for (int f = 0; f < GameMainController::kAssistFrames; ++f) {
            rig.run(1);
            if (f == 1) rig.platform().input.push_back({InputEvent::Type::PointerUp, play});
            ASSERT_EQ(round->guardHojoTimer, GameMainController::kAssistFrames - 1 - f)
                << "a frame the tap guards";
            const auto dump = dumpScene(rig.engine());
            EXPECT_LE(topOf(dump, "GameMain/FryPan/ButtonFrypanPush"),
                      topOf(dump, "GameMain/TamagoAll/Tamago/TamagoBig"))
                << "tap " << tap << ", frame " << f << " of the guard";
        }
        rig.run(2);  // the second tap comes while the pan is still up
    }
}

}  // namespace
}  // namespace tamago
