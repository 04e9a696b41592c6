// A scene that cannot load, reached by any of the game's scene changes: the game never stays on the
// screen it was leaving. Progress is saved first, the change goes on to the title (or back to the
// scene that loaded last when the title is what fails), the player is told, and the game answers again.
#include <gtest/gtest.h>

#include <fstream>

#include "game/progress/GameDataManager.h"
#include "game/progress/SaveNoticeScript.h"
#include "game/shell/GameManager.h"
#include "game/shell/SceneChangeManager.h"
#include "lib/core/QabLib_SaveRecord.h"
#include "tests/common/TempDir.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/ScreenRig.h"

namespace tamago {
namespace {

namespace fs = std::filesystem;

// The built resources, each entry linked, so that one scene file can be damaged.
fs::path linkedResources(const fs::path& at) {
    const fs::path built = TAMAGO_RESOURCES_DIR;
    fs::create_directories(at / "scenes/Scene");
    for (const auto& e : fs::directory_iterator(built))
        if (e.path().filename() != "scenes") fs::create_symlink(e.path(), at / e.path().filename());
    for (const auto& e : fs::recursive_directory_iterator(built / "scenes"))
        if (e.is_regular_file())
            fs::create_symlink(e.path(), at / "scenes" / fs::relative(e.path(), built / "scenes"));
    return at;
}

void damageScene(const fs::path& resources, const std::string& scene) {
    const fs::path file = resources / "scenes" / (scene + ".json");
    fs::remove(file);
    std::ofstream(file) << "{\"objects\": [";
}

std::string shownNotice(test::ScreenRig& rig) {
    for (SaveNoticeScript* s : rig.engine().findAll<SaveNoticeScript>(true))
        if (s->showing()) return s->message();
    return {};
}

TEST(SceneFallback, EverySceneChangeToADamagedSceneGoesOnElsewhere) {
    const struct {
        const char* from;
        const char* to;
        float timeScale;  // the screen being left: a round at its end is slowed
        const char* landsOn;
        const char* words;
    } cases[] = {
        {"game_title", "game_main", 1, "game_title", "タイトルに戻ります"},
        {"game_title", "game_collection", 1, "game_title", "タイトルに戻ります"},
        {"game_collection", "game_title", 1, "game_collection", "前の画面"},
        {"game_main", "Scene/game_result", 0.6f, "game_title", "タイトルに戻ります"},
        {"game_main", "game_title", 1, "game_main", "前の画面"},
        {"game_main", "game_main", 1, "game_title", "タイトルに戻ります"},
        {"Scene/game_result", "game_title", 1, "Scene/game_result", "前の画面"},
        {"Scene/game_result", "game_main", 1, "game_title", "タイトルに戻ります"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.from) + " -> " + c.to;
        test::TempDir res;
        test::ScreenRig rig;
        const fs::path resources = linkedResources(res.path() / "res");
        rig.useResources(resources);
        ::testing::internal::CaptureStderr();
        rig.start(c.from, 2);
        damageScene(resources, c.to);
        // The round's progress so far is in memory only.
        GameDataManager::gdMaxScore = 77;
        rig.engine().time().setTimeScale(c.timeScale);
        SceneChangeManager::Instance()->changeScene(c.to, 0.1f);
        rig.run(40);
        const std::string told = ::testing::internal::GetCapturedStderr();

        // A damaged title falls back on the scene being left, which loads afresh.
        const std::string expected = std::string(c.to) == "game_title" ? c.from : "game_title";
        EXPECT_EQ(expected, c.landsOn) << what;
        EXPECT_EQ(rig.engine().sceneName(), c.landsOn) << what << ": " << told;
        EXPECT_NE(told.find("could not be loaded"), std::string::npos) << what << ": " << told;
        EXPECT_EQ(SceneChangeManager::FadeState(), SceneChangeManager::kIdle) << what;
        EXPECT_EQ(SceneChangeManager::FadeAlpha(), 0) << what << ": the cover is gone";
        EXPECT_NE(shownNotice(rig).find(c.words), std::string::npos) << what << ": " << shownNotice(rig);
        EXPECT_EQ(decodeSaveFile(*GameManager::Instance(rig.engine())->gSys,
                                 testing::readFile(GameDataManager::saveFilePath(rig.engine())))
                      .score,
                  77)
            << what << ": saved before going on";
        // And the game answers: the next change lands.
        SceneChangeManager::Instance()->changeScene("game_collection", 0.1f);
        rig.run(30);
        if (std::string(c.to) != "game_collection") {
            EXPECT_EQ(rig.engine().sceneName(), "game_collection") << what;
        }
    }
}

}  // namespace
}  // namespace tamago
