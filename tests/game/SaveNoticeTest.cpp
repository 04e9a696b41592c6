// A damaged save is told to the player once, in their language, and not again in later scenes; a
// sound save says nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "engine/Files.h"

#include "game/progress/SaveNoticeScript.h"
#include "tests/game/ScreenRig.h"

namespace tamago {
namespace {

bool anyShowing(test::ScreenRig& rig) {
    for (SaveNoticeScript* s : rig.engine().findAll<SaveNoticeScript>(true))
        if (s->showing()) return true;
    return false;
}

std::string shown(test::ScreenRig& rig) {
    for (SaveNoticeScript* s : rig.engine().findAll<SaveNoticeScript>(true))
        if (s->showing()) return s->message();
    return {};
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

// Every way progress is not kept or not saved reaches the screen, in Japanese and in Traditional
// Chinese: another copy of the game on the folder, a save that cannot be written (here the data folder
// is replaced by a file mid-run), and a save file far over the size limit, which is moved aside like
// any damaged one instead of blocking every later run.
TEST(SaveNotice, EachTroubleWithTheSaveIsShownOnScreen) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        const char* ja;
        const char* zh;
    };
    for (const Case& c : {Case{"another copy holds the folder", "ほかのゲーム", "另一個遊戲"},
                          Case{"the save cannot be written", "保存できませんでした", "無法儲存"},
                          Case{"an oversize save", "壊れて", "損壞"}}) {
        for (SystemLanguage language : {SystemLanguage::Japanese, SystemLanguage::ChineseTraditional}) {
            const std::string words = language == SystemLanguage::Japanese ? c.ja : c.zh;
            test::ScreenRig rig(language);
            fs::create_directories(rig.data());
            std::optional<FolderLock> other;
            const std::string what = c.what;
            if (what == "another copy holds the folder")
                other = FolderLock::acquire(rig.data(), std::chrono::milliseconds(0));
            if (what == "an oversize save")
                std::ofstream(rig.data() / "savedataa.sav", std::ios::binary) << std::string(2 << 20, 'x');
            rig.start("game_collection", 2);
            if (what == "the save cannot be written") {
                EXPECT_FALSE(anyShowing(rig)) << c.what << ": nothing is wrong yet";
                fs::rename(rig.data(), rig.data().string() + ".parked");
                std::ofstream(rig.data()) << "x";
                GameDataManager::Instance(rig.engine())->SetGameScore(50);
                rig.run(2);
            }
            EXPECT_NE(shown(rig).find(words), std::string::npos) << c.what << ": " << shown(rig);
            if (what == "an oversize save") {
                EXPECT_EQ(fs::file_size(rig.data() / "savedataa.sav.damaged"), size_t{2} << 20);
                EXPECT_EQ(fs::file_size(rig.data() / "savedataa.sav"), 8192u) << "a fresh save replaces it";
                EXPECT_TRUE(GameDataManager::Instance(rig.engine())->Save()) << "and saves go on";
            }
        }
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
