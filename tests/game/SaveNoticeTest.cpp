// A damaged save is told to the player once, in their language, and not again in later scenes; a
// sound save says nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "game/progress/SaveNoticeScript.h"
#include "tests/game/ScreenRig.h"

namespace tamago {
namespace {

bool anyShowing(test::ScreenRig& rig) {
    for (SaveNoticeScript* s : rig.engine().findAll<SaveNoticeScript>(true))
        if (s->showing()) return true;
    return false;
}

TEST(SaveNotice, ADamagedSaveIsToldOnceInThePlayersLanguage) {
    struct Case {
        SystemLanguage language;
        const char* words;
    };
    for (const Case& c :
         {Case{SystemLanguage::Japanese, "壊れて"}, Case{SystemLanguage::ChineseTraditional, "損壞"}}) {
        test::ScreenRig rig(c.language);
        std::filesystem::create_directories(rig.data());
        std::ofstream(rig.data() / "savedataa.sav", std::ios::binary) << std::string(100, '\x5a');
        rig.start("game_collection", 2);
        EXPECT_TRUE(std::filesystem::exists(rig.data() / "savedataa.sav.damaged")) << "kept aside";
        EXPECT_NE(
            SaveNoticeScript::playerMessage(c.language == SystemLanguage::Japanese ? 0 : 1).find(c.words),
            std::string::npos);
        EXPECT_TRUE(anyShowing(rig));
        rig.change("game_collection", 2);
        EXPECT_TRUE(anyShowing(rig)) << "the first notice runs on over the scene change";
        if (c.language != SystemLanguage::Japanese) continue;
        rig.run(60 * 7);
        EXPECT_FALSE(anyShowing(rig)) << "gone after a few seconds";
        rig.change("game_collection", 2);
        EXPECT_FALSE(anyShowing(rig)) << "told once per run";
    }
}

TEST(SaveNotice, ASoundSaveSaysNothing) {
    test::ScreenRig rig;
    rig.saveSet({"--best", "3"});
    rig.start("game_collection", 2);
    EXPECT_EQ(SaveNoticeScript::playerMessage(0), "");
    EXPECT_FALSE(anyShowing(rig));
}

}  // namespace
}  // namespace tamago
