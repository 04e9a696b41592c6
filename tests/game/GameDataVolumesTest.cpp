// Start-up hands the stored music and effect volumes to the audio player, which is silent until then.
#include "engine/audio/AudioSystem.h"
#include "lib/core/QabLib_Audio.h"
#include "tests/game/GameTestSupport.h"

namespace tamago::testing {
namespace {

// Each case pairs what the preferences hold before start-up with what the audio player must show
// one frame later. A missing value must come out as 100 while a stored 0 must stay 0, so {0, 100}
// fails if zero is ever taken for absent.
struct VolumeCase {
    std::optional<int> bgm, se;  // stored values; none = absent
    int expectBgm, expectSe;
};

TEST(GameDataVolumes, StoredVolumesReachTheAudioPlayerAtStartUp) {
    const VolumeCase cases[] = {{std::nullopt, std::nullopt, 100, 100}, {30, 60, 30, 60}, {0, 100, 0, 100}};
    for (const auto& c : cases) {
        TempDir tmp;
        writeSettings(tmp.path() / "res");
        GameDataManager::BeginNewRun();
        Engine engine(EngineConfig{tmp.path() / "res", tmp.path() / "data"}, nullptr);
        // An absent value is not written at all, so its key stays missing. Both writes come before
        // runFrame, the step in which the volumes reach the player.
        if (c.bgm) engine.prefs().setInt("BgmVolume", *c.bgm);
        if (c.se) engine.prefs().setInt("SeVolume", *c.se);
        const auto audioSystem = installAudio(engine, nullptr);
        SceneObject& manager = engine.createObject("ManagerObject");
        manager.add<GameManager>();
        manager.add<GameDataManager>();
        auto& audio = manager.add<QabLib_Audio>();
        EXPECT_EQ(audio.bgmVolume, 0) << "silent before start-up";
        engine.runFrame();
        EXPECT_EQ(audio.bgmVolume, c.expectBgm);
        EXPECT_EQ(audio.soundVolume, c.expectSe);
    }
}

}  // namespace
}  // namespace tamago::testing
