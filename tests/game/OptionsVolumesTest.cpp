// The title's options and the two volumes, run from the real title scene: opening and closing the
// options leaves every stored volume as it was (the music does not drop as they open), and a moved
// slider still stores its value in percent with the fraction cut off.
#include <gtest/gtest.h>

#include "engine/ui/Slider.h"
#include "game/title/GameTitleControllerScript.h"
#include "lib/core/QabLib_Audio.h"
#include "tests/game/ShapeRig.h"

namespace tamago {
namespace {

constexpr const char* kBgm = "OptionCanvas/Root/Panel/SliderBGM";
constexpr const char* kSe = "OptionCanvas/Root/Panel/SliderSE";

TEST(OptionsVolumes, OpeningAndClosingTheOptionsKeepsEveryStoredVolume) {
    test::ShapeRig rig({"phone", 540, 960, {}});
    rig.start("game_title", 5);
    auto* title = rig.at<GameTitleControllerScript>("GameTitleController");
    QabLib_Audio* audio = QabLib_Audio::Instance();
    ASSERT_TRUE(title && audio);
    for (int bgm = 0; bgm <= 100; ++bgm) {
        const int se = 100 - bgm;
        audio->SetBGMVolume(bgm);
        audio->SetSEVolume(se);
        title->OpenOptionCanvas();
        EXPECT_EQ(audio->bgmVolume, bgm) << "the music keeps its volume as the options open";
        EXPECT_EQ(audio->soundVolume, se);
        rig.run(1);
        title->CloseOptionCanvas();
        EXPECT_EQ(rig.engine().prefs().getInt("BgmVolume", -1), bgm);
        EXPECT_EQ(rig.engine().prefs().getInt("SeVolume", -1), se);
    }
}

TEST(OptionsVolumes, AMovedSliderStoresItsPercentWithTheFractionCutOff) {
    const struct {
        float value;
        int stored;
    } cases[] = {{0.555f, 55}, {0.999f, 99}, {0.004f, 0}, {1.0f, 100}, {0.53f, 53}, {0.0f, 0}};
    test::ShapeRig rig({"phone", 540, 960, {}});
    rig.start("game_title", 5);
    auto* title = rig.at<GameTitleControllerScript>("GameTitleController");
    ASSERT_TRUE(title);
    for (const auto& c : cases) {
        title->OpenOptionCanvas();
        rig.at<Slider>(kBgm)->setValue(c.value);  // as a drag sets it
        rig.at<Slider>(kSe)->setValue(c.value);
        EXPECT_EQ(QabLib_Audio::Instance()->bgmVolume, c.stored) << c.value;
        title->CloseOptionCanvas();
        EXPECT_EQ(rig.engine().prefs().getInt("BgmVolume", -1), c.stored) << c.value;
        EXPECT_EQ(rig.engine().prefs().getInt("SeVolume", -1), c.stored) << c.value;
    }
}

}  // namespace
}  // namespace tamago
