// Audio sources in a running engine: play on awake, group routing, gains kept current, real-time
// playback whatever the time scale, silence when disabled, and the trace of sounds started.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/KindInfo.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "tests/engine/AudioTestSupport.h"
#include "tests/engine/EngineTestSupport.h"

namespace tamago::test {
namespace {

// 0.5 s of silence at 1000 frames per second.
std::string halfSecondWav() {
    WavFormat s;
    // 500 mono samples at 1000 a second last 0.5 s, which is 30 frames of the engine at 60 a
    // second.
    s.rate = 1000;
    s.samples.assign(500, 0);
    const auto b = wavBytes(s);
    return std::string(b.begin(), b.end());
}

// An engine with two sound files and a recorder as its audio device. The sound kinds are
// registered before a scene or source can name them, and the recorder exists before installAudio
// is handed its raw pointer. The fixture keeps ownership of that recorder.
struct AudioFixture : EngineFixture {
    std::unique_ptr<RecordingAudioDevice> rec;
    std::unique_ptr<AudioSystem> audio;

    AudioFixture() {
        res.write("audio/se06.wav", halfSecondWav());
        res.write("audio/bgm01.wav", halfSecondWav());
        registerAudioKinds(engine->registry());
        rec = std::make_unique<RecordingAudioDevice>(*engine);
        audio = installAudio(*engine, rec.get());
    }
    // The audio system goes first, while the recorder it was given and the engine in the base
    // class are still alive.
    ~AudioFixture() { audio.reset(); }
    AudioSource& source(const std::string& clip, const std::string& group = "Master") {
        auto& s = engine->createObject("Speaker").add<AudioSource>();
        // Off, so that a sound starts only when a test calls Play, and the recorded events can be
        // counted exactly.
        s.playOnAwake = false;
        std::string error;
        s.clip = loadClip(*engine, clip, error);
        s.outputGroup = group;
        return s;
    }
};

TEST(AudioSource, SceneSourcePlaysOnAwakeThroughItsGroup) {
    AudioFixture f;
    f.res.write("scenes/demo.json", R"({"objects": [
        {"name": "Music", "components": [{"kind": "AudioSource", "clip": {"clip": "audio/bgm01.wav"},
         "loop": true, "volume": 0.5, "outputGroup": "BGM"}]},
        {"name": "Quiet", "components": [{"kind": "AudioSource", "clip": {"clip": "se06"}, "playOnAwake": false}]}
    ]})");
    // The levels are set before the scene loads because the gain checked below is the one recorded
    // at the moment the sound starts.
    f.audio->mixer().SetFloat("BGMVolume", -6.0206f);
    f.audio->mixer().SetFloat("MasterVolume", -20);
    ASSERT_EQ(f.engine->loadSceneNow("demo"), "");
    auto plays = f.rec->plays();
    // One play for two sources: Quiet has playOnAwake off and must leave no record.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "bgm01");
    EXPECT_EQ(plays[0].source, "Music");
    EXPECT_TRUE(plays[0].loop);
    // Source volume 0.5, BGM 0.5 and Master 0.1 multiply to 0.025.
    EXPECT_NEAR(plays[0].gain, 0.5f * 0.5f * 0.1f, 1e-6f);
    // 120 frames are 2 s, four times the length of the clip.
    f.frames(120);
    EXPECT_TRUE(f.engine->find("Music")->get<AudioSource>()->isPlaying()) << "a looping clip does not end";
    EXPECT_FALSE(f.engine->find("Quiet")->get<AudioSource>()->isPlaying());
}

// Changes to the volume or the mixer are made while the sound plays, and the device's gain is read
// after one more frame has passed them on. With volume 0.5 and the group at -20 dB the result is
// 0.5 × 0.1 = 0.05.
TEST(AudioSource, GainFollowsVolumeAndMixerEachFrame) {
    AudioFixture f;
    auto& s = f.source("se06", "SE");
    s.loop = true;
    s.Play();
    f.frames(1);
    EXPECT_EQ(f.rec->gainOf(s.voice()), 1.0f);
    s.volume = 0.5f;
    f.audio->mixer().SetFloat("SEVolume", -20);
    f.frames(1);
    EXPECT_NEAR(f.rec->gainOf(s.voice()), 0.05f, 1e-6f);
    f.audio->mixer().SetFloat("SEVolume", -80);
    f.frames(1);
    EXPECT_EQ(f.rec->gainOf(s.voice()), 0.0f);
    EXPECT_TRUE(s.isPlaying()) << "a silent group does not stop the sound";
}

TEST(AudioSource, PlaybackRunsOnRealTimeWhateverTheTimeScale) {
    // Scale 0 stands for a paused game, where a clip timed by scaled time would never end.
    for (float scale : {1.0f, 0.6f, 0.0f}) {
        AudioFixture f;
        auto& s = f.source("se06");
        f.engine->time().setTimeScale(scale);
        s.Play();
        f.frames(29);  // 0.483 s of the clip's 0.5 s
        EXPECT_TRUE(s.isPlaying()) << "scale " << scale;
        // 31 frames make 0.517 s, just past the end of the clip, so the two checks bracket its
        // length closely.
        f.frames(2);
        EXPECT_FALSE(s.isPlaying()) << "scale " << scale;
    }
}

TEST(AudioSource, PlayRestartsStopSilencesAndDisablingStops) {
    AudioFixture f;
    auto& s = f.source("se06");
    s.Play();
    const Voice first = s.voice();
    f.frames(20);
    s.Play();
    // A restart takes a new voice, so the old handle can still be asked about and must report that
    // it no longer plays.
    EXPECT_NE(s.voice(), first);
    EXPECT_FALSE(f.audio->device().isPlaying(first));
    // 40 frames, or 0.667 s, have passed since the first Play, but only 20, or 0.333 s, since the
    // second. A restart that kept the old position would have ended by now.
    f.frames(20);
    EXPECT_TRUE(s.isPlaying()) << "the restarted sound plays its full length";
    s.Stop();
    EXPECT_FALSE(s.isPlaying());

    // Looping rules out the clip's own end as the reason for the silence checked below.
    s.loop = true;
    s.Play();
    s.setEnabled(false);
    f.frames(1);
    EXPECT_FALSE(f.audio->device().isPlaying(s.voice()));
    s.setEnabled(true);
    s.Play();
    s.object().setActive(false);
    f.frames(1);
    EXPECT_EQ(f.audio->device().busyChannels(), 0);
    const auto& ev = f.rec->events();
    // The four stops are the restart, the call to Stop, the disabled component and the deactivated
    // object. A stop reported twice, or one left out, changes the count.
    EXPECT_EQ(std::count_if(ev.begin(), ev.end(), [](auto& e) { return e.kind == AudioEvent::Kind::Stop; }),
              4);
}

TEST(AudioSource, DestroyingTheSourceStopsItsSound) {
    AudioFixture f;
    auto& s = f.source("se06");
    // A looping sound would go on for ever, so a free channel afterwards can only come from the
    // destruction.
    s.loop = true;
    s.Play();
    f.engine->destroy(s.object());
    f.frames(1);
    EXPECT_EQ(f.audio->device().busyChannels(), 0);
}

TEST(AudioSource, AllChannelsBusyDropsTheSoundAndItIsNotTraced) {
    EngineFixture base;
    base.res.write("audio/se06.wav", halfSecondWav());
    registerAudioKinds(base.engine->registry());
    // Three channels with one kept for music leave two for effects. The recorder wraps this
    // device, so the limit applies to what it records.
    NullAudioDevice small(3, 1);
    RecordingAudioDevice rec(*base.engine, &small);
    auto audio = installAudio(*base.engine, &rec);
    const auto traceFile = base.data.path() / "trace.jsonl";
    // The trace is opened before the sounds start, so that the frame they belong to is written to
    // it.
    ASSERT_TRUE(base.engine->trace().open(traceFile.string()));
    std::string error;
    auto clip = loadClip(*base.engine, "se06", error);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 3; ++i) {
        auto& s = base.engine->createObject("S" + std::to_string(i)).add<AudioSource>();
        s.clip = clip;
        s.playOnAwake = false;
        sources.push_back(&s);
    }
    base.engine->runFrame();
    for (auto* s : sources) s->Play();
    EXPECT_TRUE(sources[0]->isPlaying());
    EXPECT_TRUE(sources[1]->isPlaying());
    EXPECT_FALSE(sources[2]->isPlaying()) << "two effect channels only";
    EXPECT_EQ(rec.busyChannels(), 2);
    EXPECT_FALSE(rec.allChannelsBusy()) << "the music channel is still free";
    // The recorder does keep the refused attempt, marked by kNoVoice, while the trace checked
    // below lists just the two sounds that got a channel.
    EXPECT_EQ(rec.plays().back().voice, kNoVoice);
    // This frame follows the Play calls so that their sounds reach the trace as one frame's list.
    base.engine->runFrame();
    audio.reset();

    std::ifstream in(traceFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(R"("sounds":["se06","se06"])"), std::string::npos) << text.str();
}

TEST(AudioSource, PlayIsAnOperationForAnimationEventsAndButtons) {
    AudioFixture f;
    auto& s = f.source("se06");
    // Methods are called by name here, as an event in data would do it. The result 1 means that
    // one component on the object answered.
    EXPECT_EQ(f.engine->registry().callOnObject(s.object(), "Play"), 1);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(f.engine->registry().callOnObject(s.object(), "Stop"), 1);
    EXPECT_FALSE(s.isPlaying());
}

TEST(AudioSource, WithoutAudioInstalledNothingPlays) {
    EngineFixture f;
    auto& s = f.engine->createObject("Speaker").add<AudioSource>();
    // The clip is built in memory because this fixture has no sound files. A source with a valid
    // clip must still cope with having no audio system: Play does nothing, and the gain is the
    // default volume of 1 with no mixer level applied.
    s.clip = clipOf("se06", 0.5);
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.finalGain(), 1.0f);
}

}  // namespace
}  // namespace tamago::test
