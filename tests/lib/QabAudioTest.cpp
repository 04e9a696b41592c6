// The library's sound player: fades counted in fixed steps, the effect pool, names, mixer levels.
#include <gtest/gtest.h>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "lib/core/QabLib_Audio.h"
#include "tests/common/TempDir.h"
#include "tests/engine/AudioTestSupport.h"

namespace tamago::test {
namespace {

// An engine without a platform, audio on a recording device, and the player on "ManagerObject".
struct QabAudioFixture {
    // The order of these members matters: the device is built on the engine and the audio system
    // on both, and destruction runs the other way round.
    Engine engine{EngineConfig{}, nullptr};
    RecordingAudioDevice rec{engine};
    std::unique_ptr<AudioSystem> audio = installAudio(engine, &rec);
    // Not owned here: the component belongs to the scene object it was added to.
    QabLib_Audio* qa = nullptr;

    explicit QabAudioFixture(std::vector<std::shared_ptr<AudioClip>> se = defaultEffects()) {
        registerAudioKinds(engine.registry());
        registerQabAudioKinds(engine.registry());
        qa = add(engine.createObject("ManagerObject"), std::move(se));
    }
    ~QabAudioFixture() { audio.reset(); }

    static std::vector<std::shared_ptr<AudioClip>> defaultEffects() {
        // The lengths are used by the tests: se01 is over within a few frames, while the 2 s
        // effects keep their sources busy for a whole test.
        return {clipOf("se01", 0.1), clipOf("se06", 2.0), clipOf("se08", 2.0)};
    }
    QabLib_Audio* add(SceneObject& on, std::vector<std::shared_ptr<AudioClip>> se) {
        auto c = std::make_unique<QabLib_Audio>();
        // The lists are filled before the component is added, because adding it builds the
        // dictionaries by name; tests read bgmDict and seDict without running a frame first.
        c->BGMList = {clipOf("bgm01", 3.0), clipOf("bgm02", 3.0), clipOf("bgm04", 3.0)};
        c->SEList = std::move(se);
        return static_cast<QabLib_Audio*>(&on.addComponent(std::move(c)));
    }
    float mixerDb(const char* p) const {
        // A start value that no test expects, so a read that writes nothing shows up as a failure.
        float dB = 99;
        audio->mixer().GetFloat(p, dB);
        return dB;
    }
    void steps(int n) {
        // Calls the fixed step directly, without engine frames: fades advance by exactly n steps
        // while the playing time stands still.
        for (int i = 0; i < n; ++i) qa->FrameProc();
    }
};

TEST(QabAudio, PercentToDecibel) {
    // The rule is 20 * log10(percent / 100), held between -80 and 0. So 50 gives -6.0206 and 150
    // is held at 0, while 0.005 would give about -86 and is held at -80, the value that 0 and
    // negative numbers get too.
    const std::pair<float, float> cases[] = {{0, -80}, {1, -40}, {10, -20}, {50, -6.0206f},
                                             {100, 0}, {150, 0}, {-5, -80}, {0.005f, -80}};
    for (auto [percent, dB] : cases)
        EXPECT_NEAR(QabLib_Audio::PercentToDecibel(percent), dB, 1e-4f) << percent << " %";
}

TEST(QabAudio, SilentUntilTheVolumesArrive) {
    QabAudioFixture f;
    EXPECT_EQ(f.mixerDb("MasterVolume"), 0);
    EXPECT_EQ(f.mixerDb("BGMVolume"), -80);
    EXPECT_EQ(f.mixerDb("SEVolume"), -80);
    EXPECT_EQ(f.qa->bgmVolume, 0);
    EXPECT_EQ(f.qa->soundVolume, 0);
    ASSERT_NE(f.qa->bgmSource, nullptr);
    EXPECT_FALSE(f.qa->bgmSource->playOnAwake);
    // Music may be started before the volumes are known; it does play, but at a gain of 0.
    f.qa->PlayBGM("bgm01", 0);
    // A tune asked for between frames reaches the device's gain with the next frame, so the engine
    // has to run before the gain is read.
    f.engine.runFrame();
    EXPECT_EQ(f.rec.gainOf(f.qa->bgmSource->voice()), 0.0f);

    f.qa->SetBGMVolume(50);
    f.qa->SetSEVolume(10);
    EXPECT_NEAR(f.mixerDb("BGMVolume"), -6.0206f, 1e-4f);
    EXPECT_NEAR(f.mixerDb("SEVolume"), -20, 1e-4f);
    f.engine.runFrame();
    // Each slider applies once, as its group's level: 50 is -6 dB, 10 is -20 dB.
    EXPECT_FLOAT_EQ(f.rec.gainOf(f.qa->bgmSource->voice()), 0.5f);
    f.qa->PlaySE("se06");
    EXPECT_FLOAT_EQ(f.rec.plays().back().gain, 0.1f);
}

// One fade and the exact step at which it must be over. The loop below checks the step before as
// well, so a fade that ends early fails just like one that ends late.
struct FadeCase {
    const char* what;
    // Starts the fade on a player that already plays bgm01 at 100.
    std::function<void(QabLib_Audio&)> begin;
    int endStep;  // the fixed step in which the fade reaches its target
    float target;
    bool musicStops;
};

TEST(QabAudio, FadesEndAtTheirStepWith32BitAccumulation) {
    // A step is 100 divided by the given count, in 32-bit floats. Sixty steps of 1.6667 stay a
    // little short of 100, so the fade needs a 61st, while 120 steps of 0.8333 reach it. The fade
    // to 50 uses the same step size and so is over in step 31 instead of 60: the count is the time
    // for the full range, not for the distance.
    const FadeCase cases[] = {
        {"StopBGMFadOut(60)", [](QabLib_Audio& a) { a.StopBGMFadOut(60); }, 61, 0, true},
        {"StopBGMFadOut(120)", [](QabLib_Audio& a) { a.StopBGMFadOut(120); }, 120, 0, true},
        {"SetBGMVolumeVolume(50, 60)", [](QabLib_Audio& a) { a.SetBGMVolumeVolume(50, 60); }, 31, 50, false},
        {"PlayBGMFadIn(bgm02, 120)", [](QabLib_Audio& a) { a.PlayBGMFadIn("bgm02", 120); }, 120, 100, false},
        {"PlayBGMFadIn(bgm02, 60)", [](QabLib_Audio& a) { a.PlayBGMFadIn("bgm02", 60); }, 61, 100, false},
    };
    for (const auto& c : cases) {
        QabAudioFixture f;
        f.qa->SetBGMVolume(100);
        f.qa->PlayBGM("bgm01", 0);
        c.begin(*f.qa);
        // Read after the fade was started, since a fade-in has switched to bgm02 by then.
        const auto music = f.qa->nowPlayingBGM;
        f.steps(c.endStep - 1);
        // volumeFadAdd is the change per step and doubles as the sign of a running fade: it is 0
        // once the fade is done.
        EXPECT_NE(f.qa->volumeFadAdd, 0) << c.what << ": still fading after " << c.endStep - 1 << " steps";
        EXPECT_NE(f.qa->volumeFadNow, c.target) << c.what;
        EXPECT_EQ(f.qa->nowPlayingBGM, music) << c.what;
        f.steps(1);
        EXPECT_EQ(f.qa->volumeFadAdd, 0) << c.what << ": done at step " << c.endStep;
        // Compared exactly: the last step puts the target itself in place, not the sum with its
        // rounding error.
        EXPECT_EQ(f.qa->volumeFadNow, c.target) << c.what;
        EXPECT_FLOAT_EQ(f.qa->bgmSource->volume, c.target / 100) << c.what;
        if (c.musicStops) {
            EXPECT_FALSE(f.qa->nowPlayingBGM.has_value()) << c.what;
            EXPECT_FALSE(f.qa->bgmSource->isPlaying()) << c.what;
            // A finished fade-out also lets go of the clip, so nothing is left to resume on the
            // source.
            EXPECT_EQ(f.qa->bgmSource->clip, nullptr) << c.what;
        } else {
            EXPECT_TRUE(f.qa->bgmSource->isPlaying()) << c.what;
            EXPECT_EQ(f.qa->nowPlayingBGM, music) << c.what;
        }
    }
}

TEST(QabAudio, FadeInRaisesTheSourceVolumeStepByStep) {
    QabAudioFixture f;
    f.qa->SetBGMVolume(100);
    f.qa->PlayBGMFadIn("bgm02", 120);
    // The tune already plays at level 0 and is raised from there; the music does not start later.
    EXPECT_EQ(f.qa->bgmSource->volume, 0);
    ASSERT_TRUE(f.qa->bgmSource->isPlaying());
    EXPECT_TRUE(f.qa->bgmSource->loop) << "fade-in music always loops";
    f.steps(1);
    // Two percentages are multiplied, hence the division by 10000: 0.8333 * 100 / 10000 is about
    // 0.0083.
    EXPECT_FLOAT_EQ(f.qa->bgmSource->volume, (100.0f / 120) * 100 / 10000);
    f.steps(119);
    EXPECT_EQ(f.qa->bgmSource->volume, 1.0f);
    EXPECT_EQ(f.qa->volumeFadAdd, 0);
}

TEST(QabAudio, FixedStepsDriveTheFadeAndAPausedGameHoldsIt) {
    QabAudioFixture f;
    f.qa->SetBGMVolume(100);
    f.qa->PlayBGM("bgm01", 0);
    f.engine.runFrame();
    f.qa->StopBGMFadOut(60);
    f.engine.time().setTimeScale(0);
    // Frames still run at time scale 0, but they make no fixed steps, so the fade must not move.
    for (int i = 0; i < 100; ++i) f.engine.runFrame();
    EXPECT_EQ(f.qa->volumeFadNow, 100) << "no fixed steps while paused";
    f.engine.time().setTimeScale(1);
    // 72 frames at 60 a second are 1.2 s, and with 50 fixed steps a second that makes 60. By the
    // rounding shown above a fade over 60 needs one step more, so the music is still there.
    for (int i = 0; i < 72; ++i) f.engine.runFrame();  // 1.2 s: 60 fixed steps
    EXPECT_TRUE(f.qa->nowPlayingBGM.has_value());
    EXPECT_GT(f.qa->volumeFadNow, 0);
    for (int i = 0; i < 2; ++i) f.engine.runFrame();  // the 61st step
    EXPECT_FALSE(f.qa->nowPlayingBGM.has_value());
}

// The next tune after a finished fade-out plays at the full level, through both ways of starting it.
TEST(QabAudio, TheTuneAfterAFadeOutIsAudible) {
    // The two overloads differ in the third argument, which has to be a float to select the second
    // one.
    const std::pair<const char*, std::function<void(QabLib_Audio&)>> starts[] = {
        {"PlayBGM(bgm02, 0)", [](QabLib_Audio& a) { a.PlayBGM("bgm02", 0); }},
        {"PlayBGM(bgm02, 0, 0)", [](QabLib_Audio& a) { a.PlayBGM("bgm02", 0, 0.0f); }},
    };
    for (const auto& [what, start] : starts) {
        QabAudioFixture f;
        f.qa->SetBGMVolume(100);
        f.qa->PlayBGM("bgm01", 0);
        f.qa->StopBGMFadOut(30);
        // Sixty frames give about 50 fixed steps, enough for a fade over 30; the loop ends as soon
        // as the music is gone.
        for (int i = 0; i < 60 && f.qa->nowPlayingBGM; ++i) f.engine.runFrame();
        ASSERT_FALSE(f.qa->nowPlayingBGM.has_value()) << what << ": the fade-out ended the music";
        start(*f.qa);
        f.engine.runFrame();
        ASSERT_TRUE(f.qa->bgmSource->isPlaying()) << what;
        EXPECT_EQ(f.rec.plays().back().clip, "bgm02") << what;
        // The fade-out left its level at 0. A gain of 1 shows that starting a tune sets the level
        // back and does not take over what the fade left.
        EXPECT_FLOAT_EQ(f.rec.gainOf(f.qa->bgmSource->voice()), 1.0f) << what;
    }
}

// A tune that comes back goes on where it stopped (round its length), whether it was replaced, faded out
// or stopped; another tune, or one never played, starts at its beginning.
TEST(QabAudio, ATuneThatComesBackGoesOnWhereItStopped) {
    // Two ways to leave a tune: another one takes its place, or the music is stopped. Both must
    // store the position.
    const std::pair<const char*, std::function<void(QabLib_Audio&)>> leaves[] = {
        {"replaced", [](QabLib_Audio& a) { a.PlayBGMFadIn("bgm04", 30); }},
        {"stopped", [](QabLib_Audio& a) { a.StopBGM(); }},
    };
    for (const auto& [how, leave] : leaves) {
        QabAudioFixture f;
        f.qa->SetBGMVolume(100);
        f.qa->PlayBGMFadInWhereLeft("bgm02", 30);
        EXPECT_EQ(f.rec.plays().back().startAt, 0.0) << how << ": the first time from its start";
        // Asked for between frames, it sounds from the next frame on: 201 frames are 200 heard, once round
        // the 3 s tune and a third of a second on.
        for (int i = 0; i < 201; ++i) f.engine.runFrame();
        // The position wraps at the clip's length: 200 / 60 = 3.333 s heard is 0.333 s into the 3
        // s tune.
        const double at = f.qa->bgmSource->time();
        EXPECT_NEAR(at, 200.0 / 60 - 3.0, 1e-6) << how;
        leave(*f.qa);
        EXPECT_NEAR(f.qa->LeftAt("bgm02"), at, 1e-9) << how;
        // A frame passes while bgm02 is silent; the stored position must not move with it.
        f.engine.runFrame();
        f.qa->PlayBGMFadInWhereLeft("bgm02", 30);
        EXPECT_NEAR(f.rec.plays().back().startAt, at, 1e-9) << how;
        f.engine.runFrame();
        f.engine.runFrame();
        // Of the two frames the first starts the sound and the second is heard, so the tune is one
        // frame further on.
        EXPECT_NEAR(f.qa->bgmSource->time(), at + 1.0 / 60, 1e-6) << how;
        f.qa->PlayBGMFadInWhereLeft("bgm01", 30);
        EXPECT_EQ(f.rec.plays().back().startAt, 0.0) << how << ": another tune";
    }
}

// A change on the bar waits for the playing tune's next bar line (here 120 beats a minute, a bar every
// 2 s), where the two tunes cross; stopping the music calls the change off.
TEST(QabAudio, AChangeOnTheBarWaitsForTheBarLineUnlessTheMusicStops) {
    for (const bool stop : {false, true}) {
        QabAudioFixture f;
        // The tempo is set on the clip in the player's dictionary before the tune starts; the bar
        // line is worked out from it. Four beats of 0.5 s make the 2 s bar.
        f.qa->bgmDict["bgm02"]->tempo = 120;
        f.qa->SetBGMVolume(100);
        f.qa->PlayBGM("bgm02", 0);
        // One frame more than is heard, as the tune sounds from the next frame on: 30 / 60 is 0.5
        // s.
        for (int i = 0; i < 31; ++i) f.engine.runFrame();  // 0.5 s heard
        ASSERT_NEAR(f.qa->bgmSource->time(), 0.5, 1e-6);
        f.qa->PlayBGMOnNextBar("bgm04", 6, false);
        // Called after the change was requested, so it has to cancel a change that is already
        // waiting.
        if (stop) f.qa->StopBGMFadOut(10);
        const uint64_t asked = f.engine.frame();
        uint64_t changed = 0;
        float gainBefore = 1;
        for (int i = 0; i < 150 && !changed; ++i) {
            f.engine.runFrame();
            if (f.qa->nowPlayingBGM == "bgm04")
                changed = f.engine.frame();
            else if (f.qa->bgmSource->isPlaying())
                gainBefore = f.rec.gainOf(f.qa->bgmSource->voice());
        }
        if (stop) {
            EXPECT_EQ(changed, 0u) << "the stopped music does not change";
            EXPECT_FALSE(f.qa->nowPlayingBGM.has_value());
            continue;
        }
        EXPECT_EQ(changed - asked, 90u) << "1.5 s on, where bgm02 reaches 2 s";
        EXPECT_EQ(gainBefore, 1.0f) << "bgm02 plays at its level up to the bar line";
        EXPECT_EQ(f.rec.plays().back().clip, "bgm04");
        // The two cross: bgm02 goes on under bgm04, fading out as bgm04 fades in, and stops, left at
        // the bar line.
        AudioSource* out = f.qa->bgmOutSource;
        ASSERT_TRUE(out->isPlaying()) << "bgm02 sounds on under bgm04";
        EXPECT_EQ(out->clip->name, "bgm02");
        float outLevel = 1, inLevel = 0;
        // The crossing was asked for over 6 steps. During the first five both tunes must sound,
        // one falling and one rising at each step; the sixth, below the loop, ends it.
        for (int i = 0; i < 5; ++i) {
            f.steps(1);
            ASSERT_TRUE(out->isPlaying()) << "step " << i + 1 << " of the crossing";
            EXPECT_LT(out->volume, outLevel) << "bgm02 fades out";
            EXPECT_GT(f.qa->bgmSource->volume, inLevel) << "bgm04 fades in";
            outLevel = out->volume;
            inLevel = f.qa->bgmSource->volume;
        }
        f.steps(1);
        EXPECT_FALSE(out->isPlaying()) << "bgm02 stops once faded out";
        // A tolerance is needed here, as the level comes from added steps.
        EXPECT_NEAR(f.qa->bgmSource->volume, 1.0f, 1e-4f) << "as bgm04 reaches its level";
        // Half a frame of tolerance: the position kept is that of the bar line, not one that
        // includes the time of the crossing.
        EXPECT_NEAR(f.qa->LeftAt("bgm02"), 2.0, 0.5 / 60) << "bgm02 is left at the bar line";
    }
}

TEST(QabAudio, StopsAtOnceWhenThereIsNothingToFade) {
    QabAudioFixture f;
    f.qa->PlayBGM("bgm01", 0);
    // A count of 0 leaves no steps to spread the fade over, so the music ends within the call.
    f.qa->StopBGMFadOut(0);
    EXPECT_FALSE(f.qa->nowPlayingBGM.has_value());
    EXPECT_FALSE(f.qa->bgmSource->isPlaying());

    // A fade-in that has not stepped yet sits at level 0; fading it out ends the music too.
    f.qa->PlayBGMFadIn("bgm02", 120);
    f.qa->StopBGMFadOut(120);
    EXPECT_FALSE(f.qa->nowPlayingBGM.has_value());
    // No fade may be left running that would start or change anything later.
    f.steps(200);
    EXPECT_FALSE(f.qa->bgmSource->isPlaying());
}

TEST(QabAudio, PlayBgmCountChoosesLoopOrOnceAndABlankOnlyStops) {
    QabAudioFixture f;
    // The second argument is the number of times to play: 1 plays once, and 0 means looping.
    f.qa->PlayBGM("bgm01", 1);
    EXPECT_FALSE(f.qa->bgmSource->loop);
    f.qa->PlayBGM("bgm02", 0);
    EXPECT_TRUE(f.qa->bgmSource->loop);
    auto plays = f.rec.plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "bgm01");
    EXPECT_FALSE(plays[0].loop);
    EXPECT_EQ(plays[1].clip, "bgm02");
    EXPECT_TRUE(plays[1].loop);
    // The three events are the start of bgm01, its stop and the start of bgm02.
    EXPECT_EQ(f.rec.events().size(), 3u) << "bgm01 was stopped in between";

    // A name with a blank in it stops the music and returns without an error, unlike an unknown
    // name, which throws. The count of plays below shows that nothing was started in its place.
    f.qa->PlayBGM("bgm 01", 0);
    EXPECT_FALSE(f.qa->nowPlayingBGM.has_value());
    EXPECT_FALSE(f.qa->bgmSource->isPlaying());
    f.qa->PlayBGMFadIn("bgm 02", 120);
    EXPECT_FALSE(f.qa->nowPlayingBGM.has_value());
    EXPECT_EQ(f.rec.plays().size(), 2u);
}

// The effects slider scales every effect alike: the player's own and the sources scenes hold
// themselves (the egg's guard clang, the restore sparkle), at each position of the slider.
TEST(QabAudio, TheEffectsSliderScalesEverySourceOfTheSEGroupAlike) {
    QabAudioFixture f;
    SceneObject& egg = f.engine.createObject("Tamago");
    auto own = std::make_unique<AudioSource>();
    own->clip = clipOf("guard", 2.0);
    // Without this the source could start by itself and add a play of its own to the record.
    own->playOnAwake = false;
    // The group is what links this source to the slider; it is not known to the player otherwise.
    own->outputGroup = "SE";
    auto* guard = static_cast<AudioSource*>(&egg.addComponent(std::move(own)));
    // The levels are 20 * log10 of the fraction: 0.5 gives -6.02 and 0.25 gives -12.04.
    for (const auto& [percent, dB] :
         std::vector<std::pair<int, float>>{{100, 0}, {50, -6.02f}, {25, -12.04f}}) {
        f.qa->SetSEVolume(percent);
        f.qa->PlaySE("se06");
        const float player = f.rec.plays().back().gain;
        guard->Play();
        // The latest play is read after each start, so the two gains belong to the player's effect
        // and to the scene's own source in turn.
        const float scene = f.rec.plays().back().gain;
        EXPECT_FLOAT_EQ(player, scene) << percent;
        EXPECT_NEAR(20 * std::log10(player), dB, 0.01) << percent;
    }
}

TEST(QabAudio, TheEleventhSimultaneousEffectIsDroppedAndAFinishedSourceIsReused) {
    QabAudioFixture f;
    f.qa->SetSEVolume(50);
    f.qa->PlaySE("se01");  // 0.1 s
    // With se01 this makes eleven requests in one frame. Nine of these ten fill the pool of ten
    // and the last finds no free source.
    for (int i = 0; i < 10; ++i) f.qa->PlaySE("se06");
    EXPECT_EQ(f.qa->seSources.size(), 10u);
    EXPECT_EQ(f.rec.plays().size(), 10u) << "the eleventh request never reached the device";
    for (auto* s : f.qa->seSources) {
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(20 * std::log10(s->finalGain()), -6.02, 0.01)
            << "the slider's 50 once, as the SE group's level";
    }
    // Ten frames are 0.17 s, longer than the 0.1 s of se01 and far shorter than the 2 s of the
    // others, so exactly one source is free.
    for (int i = 0; i < 10; ++i) f.engine.runFrame();  // se01 has ended
    AudioSource* first = f.qa->seSources[0];
    EXPECT_FALSE(first->isPlaying());
    // The free source gets the new clip; the pool does not grow and no playing effect is cut off.
    f.qa->PlaySE("se08");
    EXPECT_EQ(f.qa->seSources.size(), 10u);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_EQ(first->clip->name, "se08");
    EXPECT_EQ(f.rec.plays().back().clip, "se08");
    EXPECT_EQ(f.qa->object().getAll<AudioSource>().size(), 12u) << "the two music channels and ten effects";

    // Stopping silences the sources but keeps them in the pool for later effects.
    f.qa->StopAllSE();
    for (auto* s : f.qa->seSources) EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(f.qa->seSources.size(), 10u);
}

TEST(QabAudio, MaxSeFromSceneDataLimitsThePool) {
    QabAudioFixture f;
    // Set after the player was added: the limit is read when an effect is requested, not when the
    // player starts.
    f.qa->MaxSE = 2;
    for (int i = 0; i < 5; ++i) f.qa->PlaySE("se06");
    EXPECT_EQ(f.qa->seSources.size(), 2u);
    EXPECT_EQ(f.rec.plays().size(), 2u);
}

TEST(QabAudio, UnknownNamesFailWithNameNotFound) {
    QabAudioFixture f;
    // Music has to be playing for the last check: the music calls stop it before they look up the
    // new name, so a failed lookup leaves silence.
    f.qa->PlayBGM("bgm01", 0);
    // Names must match exactly. For effects a blank has no special meaning: "se01 " is looked up
    // as it stands and fails, and the empty name gives the message " not found".
    const std::pair<const char*, std::function<void(QabLib_Audio&)>> cases[] = {
        {"bgm99", [](QabLib_Audio& a) { a.PlayBGM("bgm99", 0); }},
        {"bgm98", [](QabLib_Audio& a) { a.PlayBGM("bgm98", 0, 0.5f); }},
        {"bgm97", [](QabLib_Audio& a) { a.PlayBGMFadIn("bgm97", 120); }},
        {"se99", [](QabLib_Audio& a) { a.PlaySE("se99"); }},
        {"se01 ", [](QabLib_Audio& a) { a.PlaySE("se01 "); }},
        {"", [](QabLib_Audio& a) { a.PlaySE(""); }},
    };
    for (const auto& [name, call] : cases) {
        try {
            call(*f.qa);
            ADD_FAILURE() << "no error for \"" << name << "\"";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), std::string(name) + " not found");
        }
    }
    // A failed lookup comes before a source is taken, so the pool stays empty.
    EXPECT_TRUE(f.qa->seSources.empty());
    EXPECT_FALSE(f.qa->nowPlayingBGM.has_value()) << "the public operation had already stopped the music";
}

TEST(QabAudio, EffectsByTableIndex) {
    QabAudioFixture f;
    EXPECT_THROW(f.qa->PlaySE(0), std::out_of_range) << "before copyArraySe";
    // The table maps numbers to names, so index 1 is se08; index 2, equal to the size, is already
    // out of range.
    f.qa->copyArraySe({"se01", "se08"});
    f.qa->PlaySE(1);
    EXPECT_EQ(f.rec.plays().back().clip, "se08");
    EXPECT_THROW(f.qa->PlaySE(2), std::out_of_range);
    EXPECT_THROW(f.qa->PlaySE(-1), std::out_of_range);
}

TEST(QabAudio, NowPlayMusic) {
    QabAudioFixture f;
    // The answer is true when the given tune is not the current one, which makes it a test for
    // whether starting it would change anything. With no music every name gives true.
    EXPECT_TRUE(f.qa->NowPlayMusic("bgm02")) << "nothing set";
    f.qa->PlayBGMFadIn("bgm02", 120);
    // A fade-in counts as the current tune from its first moment, while its level is still 0.
    EXPECT_FALSE(f.qa->NowPlayMusic("bgm02"));
    EXPECT_TRUE(f.qa->NowPlayMusic("bgm01"));
    f.qa->PlayBGM("bgm01", 0);
    EXPECT_TRUE(f.qa->NowPlayMusic("bgm02"));
    f.qa->StopBGM();
    EXPECT_TRUE(f.qa->NowPlayMusic("bgm01"));
}

TEST(QabAudio, TheFirstOfTwoClipsWithOneNameWins) {
    auto first = clipOf("se01", 0.1);
    // Both clips have the same name and differ in length and identity. The comparison of pointers
    // below tells which of them the dictionary kept.
    QabAudioFixture f({first, clipOf("se01", 5.0)});
    EXPECT_EQ(f.qa->seDict.size(), 1u);
    f.qa->PlaySE("se01");
    EXPECT_EQ(f.qa->seSources[0]->clip, first);
}

TEST(QabAudio, ASecondCopyStepsAside) {
    QabAudioFixture f;
    EXPECT_EQ(QabLib_Audio::Instance(f.engine), f.qa);
    EXPECT_EQ(QabLib_Audio::Instance(), f.qa);
    QabLib_Audio* copy = f.add(f.engine.createObject("LaterScene"), {});
    // The copy is marked as removed while it is being added, before a frame has run, and has
    // created no music source by then.
    EXPECT_TRUE(copy->removed());
    EXPECT_EQ(copy->bgmSource, nullptr);
    f.engine.runFrame();
    EXPECT_EQ(QabLib_Audio::Instance(f.engine), f.qa);
    // The object of the copy stays in the scene; it just holds no sources that the copy might have
    // left behind.
    EXPECT_EQ(f.engine.find("LaterScene")->getAll<AudioSource>().size(), 0u);
}

TEST(QabAudio, APlayerRemovedThisFrameNoLongerServes) {
    QabAudioFixture f;
    f.engine.destroy(*f.qa);
    // The removal counts at once for both lookups, not from the end of the frame, so a new player
    // can take over within the same frame.
    EXPECT_EQ(QabLib_Audio::Instance(f.engine), nullptr);
    EXPECT_EQ(QabLib_Audio::Instance(), nullptr);
    QabLib_Audio* next = f.add(f.engine.createObject("NextScene"), {});
    EXPECT_FALSE(next->removed());
    EXPECT_NE(next->bgmSource, nullptr);
    EXPECT_EQ(QabLib_Audio::Instance(f.engine), next);
}

TEST(QabAudio, LoadsFromSceneDataWithClipsByName) {
    const test::TempDir tmp;
    const auto& root = tmp.path();
    std::filesystem::create_directories(root / "audio");
    std::filesystem::create_directories(root / "scenes");
    for (const char* name : {"bgm01", "se01", "se06"}) {
        const auto b = wavBytes();
        std::ofstream(root / "audio" / (std::string(name) + ".wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // The clips are named in two ways, by bare name and by path with extension; both must lead to
    // a file in the audio folder.
    std::ofstream(root / "scenes" / "title.json") << R"({"objects": [{"name": "ManagerObject", "components": [
        {"kind": "QabLib_Audio", "BGMList": [{"clip": "bgm01"}],
         "SEList": [{"clip": "audio/se01.wav"}, {"clip": "se06"}], "MaxSE": 4}]}]})";
    {
        // The inner block ends the engine and its audio before the temporary folder is deleted.
        Engine engine(EngineConfig{root, root / "data"}, nullptr);
        RecordingAudioDevice rec(engine);
        auto audio = installAudio(engine, &rec);
        // The kinds have to be registered before the scene is loaded, since its data names the
        // component by kind.
        registerAudioKinds(engine.registry());
        registerQabAudioKinds(engine.registry());
        // Loading returns an error text, which is empty on success.
        ASSERT_EQ(engine.loadSceneNow("title"), "");
        QabLib_Audio* qa = QabLib_Audio::Instance(engine);
        ASSERT_NE(qa, nullptr);
        EXPECT_EQ(qa->MaxSE, 4);
        EXPECT_EQ(qa->bgmDict.count("bgm01"), 1u);
        // Two entries for se01 and se06, although one was given by path and the other by name.
        EXPECT_EQ(qa->seDict.size(), 2u);
        // Calls PlaySE by its name with a string, the way a caller without the component's type
        // reaches it; the record below shows that the effect started on the object.
        EXPECT_EQ(engine.registry().callOnObject(qa->object(), "PlaySE", std::string("se06")), 1);
        EXPECT_EQ(rec.plays().back().clip, "se06");
        EXPECT_EQ(rec.plays().back().source, "ManagerObject");
    }
}

}  // namespace
}  // namespace tamago::test
