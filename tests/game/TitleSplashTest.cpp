// The title's start logo: "Loading…" shows while the logo waits and is gone once the logo fades into
// the title, whose buttons show through the fading logo.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "tests/game/ScreenRig.h"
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

// The loading picture's word is in the game's language.
TEST(TitleSplash, TheLoadingPictureIsInTheGamesLanguage) {
    for (const auto& [language, picture] :
         {std::pair{SystemLanguage::Japanese, "GameLoadingImage"},
          std::pair{SystemLanguage::ChineseTraditional, "GameLoadingImage_cn"}}) {
        test::ScreenRig rig(language);
        rig.start("game_title", 2);
        auto* image = rig.at<UIImage>("AppStartCanvas/LoadingImage");
        ASSERT_TRUE(image && image->sprite) << picture;
        EXPECT_EQ(image->sprite->name, picture);
    }
}

}  // namespace
}  // namespace tamago
