// The title's start logo: "Loading…" shows while the logo waits and is gone once the logo fades into
// the title, whose buttons show through the fading logo.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "tests/game/ShapeRig.h"

namespace tamago {
namespace {

TEST(TitleSplash, LoadingShowsWhileTheLogoWaitsAndNotOverTheButtonsAsItFades) {
    test::ShapeRig rig({"phone", 540, 960, {}});
    rig.start("game_title", 60);
    auto loading = [&] { return rig.engine().find("AppStartCanvas/LoadingImage")->activeInHierarchy(); };
    EXPECT_TRUE(loading()) << "during the wait";
    auto* logo = rig.at<Animator>("AppStartCanvas");
    ASSERT_TRUE(logo);
    ASSERT_TRUE(rig.runUntil([&] { return logo->isInState("FadeOut"); }, 400));
    for (int f = 0; f < 40 && rig.engine().find("AppStartCanvas")->activeSelf(); ++f) {
        EXPECT_FALSE(loading()) << "frame " << f << " of the fade";
        rig.run(1);
    }
}

}  // namespace
}  // namespace tamago
