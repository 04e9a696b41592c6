// The collection screen run from its scene file: icons in catalogue order from the unlock flags, the
// best score, and the information window of an unlocked dish.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/dishes/GameCollectionControllerScript.h"
#include "tests/game/ScreenRig.h"

namespace tamago {
namespace {

constexpr const char* kContent = "Canvas/ScrollView/Viewport/Content";
constexpr const char* kLocked = "TamagoGame/MesiImage/Small/locked.png";

// The pointers are borrowed from the scene and hold only while it keeps these children. The order
// is that of the list, which the tests read as the dish number.
std::vector<SceneObject*> icons(test::ScreenRig& rig) {
    std::vector<SceneObject*> out;
    for (auto& child : rig.engine().find(kContent)->children()) out.push_back(child.get());
    return out;
}

// Gives an empty name when the object, its image or its sprite is missing, so a comparison fails
// with a message instead of crashing.
std::string spriteName(SceneObject* o) {
    auto* image = o ? o->get<UIImage>() : nullptr;
    return image && image->sprite ? image->sprite->name : "";
}

// This parameter changes as soon as the window is told to open or close; the window object itself
// follows some frames later.
int infoOn(test::ScreenRig& rig) {
    return rig.at<Animator>("Canvas/EggInfoCanvas")->getInteger("On");
}

TEST(CollectionScreen, FirstRunShows42LockedIconsThatDoNothingAndABestScoreOfZero) {
    test::ScreenRig rig;
    rig.start("game_collection");
    const auto all = icons(rig);
    ASSERT_EQ(all.size(), 42u);
    for (size_t i = 0; i < all.size(); ++i) {
        auto* icon = all[i]->get<EggDishIconScript>();
        ASSERT_NE(icon, nullptr) << i;
        // Position and dish number have to agree, since the tests pick dishes by index: all[41] is
        // dish 41.
        EXPECT_EQ(icon->dishNo, int(i));
        EXPECT_FALSE(icon->getFlag) << i;
        EXPECT_TRUE(all[i]->activeSelf()) << i;
        EXPECT_EQ(spriteName(all[i]), kLocked) << i;
        // Presses every locked icon in turn; the single look at the window after the loop then
        // covers all 42 presses.
        icon->OnButton();
    }
    EXPECT_EQ(infoOn(rig), 0);
    EXPECT_EQ(rig.at<UIText>("Canvas/BestScoreNum")->text, "0");
    EXPECT_FALSE(rig.engine().find("Canvas/EggDishIcon")->activeSelf()) << "the template stays off";
}

// Dishes 0 and 41 are the two ends of the 42, where a range that is off by one would show; dish 1
// stays locked as the neighbour that must not change.
TEST(CollectionScreen, UnlockedFirstAndLastDishesShowTheirPicturesAndOpenTheWindow) {
    struct Case {
        SystemLanguage language;
        const char* name;
    };
    // Only the dish name depends on the language; the picture paths are expected to be the same in
    // both runs.
    for (const Case& c : {Case{SystemLanguage::Japanese, "ゴールデンエッグ"},
                          Case{SystemLanguage::ChineseTraditional, "超級無敵尊爵黃金蛋"}}) {
        test::ScreenRig rig(c.language);
        rig.saveSet({"--best", "1234", "--unlock", "0,41"});
        rig.start("game_collection");
        const auto all = icons(rig);
        ASSERT_EQ(all.size(), 42u);
        EXPECT_EQ(spriteName(all[0]), "TamagoGame/MesiImage/Small/00_生卵_小.png");
        EXPECT_EQ(spriteName(all[41]), "TamagoGame/MesiImage/Small/41_金の卵_小.png");
        EXPECT_EQ(spriteName(all[1]), kLocked);
        EXPECT_EQ(rig.at<UIText>("Canvas/BestScoreNum")->text, "1234");
        // Pictures decode when first drawn: the first icon has been, the last is below the list's view.
        EXPECT_FALSE(all[0]->get<UIImage>()->sprite->texture->pending());
        EXPECT_TRUE(all[41]->get<UIImage>()->sprite->texture->pending());

        // Called directly rather than tapped, because the last icon lies below the visible part of
        // the list.
        all[41]->get<EggDishIconScript>()->OnButton();
        EXPECT_EQ(infoOn(rig), 1);
        EXPECT_EQ(rig.at<UIText>("Canvas/EggInfoCanvas/Window/Name")->text, c.name);
        EXPECT_EQ(spriteName(rig.engine().find("Canvas/EggInfoCanvas/Window/EggImage")),
                  "TamagoGame/MesiImage/Big/41_金の卵.png");
        // The animator needs frames to act on the parameter, so the window object is checked only
        // after them, here and again after closing.
        rig.run(20);
        EXPECT_TRUE(rig.engine().find("Canvas/EggInfoCanvas/Window")->activeInHierarchy())
            << "opened; state " << rig.at<Animator>("Canvas/EggInfoCanvas")->currentStateName();
        // Closing goes through the controller, not the icon that opened the window.
        rig.engine()
            .find("GameCollectionController")
            ->get<GameCollectionControllerScript>()
            ->CloseEggEidhInfo();
        rig.run(20);
        EXPECT_EQ(infoOn(rig), 0);
        EXPECT_FALSE(rig.engine().find("Canvas/EggInfoCanvas/Window")->activeInHierarchy()) << "closed";
    }
}

}  // namespace
}  // namespace tamago
