// The null device's playback clock and channels, and the recording device.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "tests/engine/AudioTestSupport.h"

namespace tamago::test {
namespace {

// Fills in what the channel tests vary. Gain and source keep their defaults, and a test that needs
// them sets them on the result. A null clip is allowed, for checking that the device refuses it.
PlayRequest request(std::shared_ptr<AudioClip> clip, bool loop = false, bool music = false) {
    PlayRequest r;
    r.clip = std::move(clip);
    r.loop = loop;
    r.music = music;
    return r;
}

TEST(AudioNullDevice, IsPlayingEndsAfterTheClipsLength) {
    NullAudioDevice dev;
    const Voice v = dev.play(request(clipOf("se", 0.26)));
    ASSERT_NE(v, kNoVoice);
    // Fifteen steps make 0.25 s, just under the clip's 0.26 s, so the voice must still be playing
    // after each of them.
    for (int frame = 1; frame <= 15; ++frame) {
        dev.update(1.0 / 60);
        EXPECT_TRUE(dev.isPlaying(v)) << "after frame " << frame;
    }
    dev.update(1.0 / 60);  // 16/60 s > 0.26 s
    EXPECT_FALSE(dev.isPlaying(v));
    EXPECT_EQ(dev.busyChannels(), 0);
}

// 600 steps are ten seconds, about a hundred times the clip's length.
TEST(AudioNullDevice, LoopingNeverEndsUntilStopped) {
    NullAudioDevice dev;
    const Voice v = dev.play(request(clipOf("bgm", 0.1), true));
    for (int i = 0; i < 600; ++i) dev.update(1.0 / 60);
    EXPECT_TRUE(dev.isPlaying(v));
    dev.stop(v);
    EXPECT_FALSE(dev.isPlaying(v));
    dev.stop(v);  // stopping twice is harmless
    EXPECT_EQ(dev.busyChannels(), 0);
}

// A pause (an ad over the game, the app in the background) cuts effects off for good, so nothing
// replays its last moments out of silence when the pause ends; loops hold their place and go on.
TEST(AudioNullDevice, APauseEndsOneShotSoundsAndHoldsLoops) {
    NullAudioDevice dev;
    const Voice effect = dev.play(request(clipOf("se", 0.5)));
    const Voice tune = dev.play(request(clipOf("bgm", 2.0), true, true));
    dev.update(1.0 / 60);
    // The checks below run with no update in between, so the pause itself must end the effect and
    // free its channel.
    dev.setPaused(true);
    EXPECT_FALSE(dev.isPlaying(effect));
    EXPECT_TRUE(dev.isPlaying(tune));
    EXPECT_EQ(dev.busyChannels(), 1);
    for (int i = 0; i < 60; ++i) dev.update(1.0 / 60);
    dev.setPaused(false);
    EXPECT_FALSE(dev.isPlaying(effect)) << "what the pause cut off stays off";
    EXPECT_TRUE(dev.isPlaying(tune));
    EXPECT_NE(dev.play(request(clipOf("se", 0.1))), kNoVoice) << "effects play again after the pause";
}

// Six channels, the first two of them kept for music, so four effects fill the rest and a fifth is
// refused although two channels are free.
TEST(AudioNullDevice, AllChannelsBusyRefusesFurtherSounds) {
    NullAudioDevice dev(6, 2);
    auto clip = clipOf("se", 0.5);
    std::vector<Voice> effects;
    for (int i = 0; i < 4; ++i) effects.push_back(dev.play(request(clip)));
    for (Voice v : effects) EXPECT_NE(v, kNoVoice);
    EXPECT_EQ(dev.busyChannels(), 4);
    EXPECT_FALSE(dev.allChannelsBusy());
    EXPECT_EQ(dev.play(request(clip)), kNoVoice) << "effects may not take the music channels";

    const Voice m1 = dev.play(request(clip, true, true));
    const Voice m2 = dev.play(request(clip, true, true));
    EXPECT_EQ(dev.channelOf(m1), 0);
    EXPECT_EQ(dev.channelOf(m2), 1);
    EXPECT_TRUE(dev.allChannelsBusy());
    // Music may also use effect channels, but those are taken as well, so there is nothing left to
    // fall back on.
    EXPECT_EQ(dev.play(request(clip, false, true)), kNoVoice);

    // 31/60 s is about 0.517 s, just past the 0.5 s clip.
    for (int i = 0; i < 31; ++i) dev.update(1.0 / 60);  // the effects end, the music loops on
    EXPECT_EQ(dev.busyChannels(), 2);
    const Voice again = dev.play(request(clip));
    EXPECT_EQ(dev.channelOf(again), 2) << "the lowest free channel is reused";
    // Channels are reused but voices are not, so a handle kept from an ended effect cannot stop or
    // report on a later sound.
    EXPECT_NE(again, effects[0]) << "voice numbers never repeat";
    EXPECT_FALSE(dev.isPlaying(effects[0]));
}

// With one music channel, the second tune takes channel 1 from the effects' range. The null clip
// is refused while channels 2 and 3 are still free, so the refusal is not for lack of room.
TEST(AudioNullDevice, MusicFallsBackToEffectChannels) {
    NullAudioDevice dev(4, 1);
    auto clip = clipOf("bgm", 1);
    EXPECT_EQ(dev.channelOf(dev.play(request(clip, true, true))), 0);
    EXPECT_EQ(dev.channelOf(dev.play(request(clip, true, true))), 1);
    EXPECT_EQ(dev.play(request(nullptr)), kNoVoice);
}

// Two engine frames before the plays and one more before the stop give the events their frame
// numbers, 2 and 3.
TEST(AudioRecordingDevice, RecordsPlaysAndStopsWithFrameGainAndLoop) {
    Engine engine(EngineConfig{}, nullptr);
    RecordingAudioDevice rec(engine);
    engine.runFrame();
    engine.runFrame();
    PlayRequest r = request(clipOf("se06", 0.1), false);
    r.gain = 0.25f;
    r.source = "Mother/Arm";
    const Voice a = rec.play(r);
    PlayRequest m = request(clipOf("bgm01", 2), true, true);
    const Voice b = rec.play(m);
    engine.runFrame();
    // Changing the gain adds no event of its own; the new value shows up in the stop event, which
    // carries 0.5.
    rec.setGain(b, 0.5f);
    EXPECT_EQ(rec.gainOf(b), 0.5f);
    rec.stop(b);
    // Ten steps are about 0.167 s, so the 0.1 s clip runs out before the stop below.
    for (int i = 0; i < 10; ++i) rec.update(1.0 / 60);
    rec.stop(a);  // it had ended already: not recorded as a stop

    // Two plays and one stop. The count is asserted first because the lines below index into the
    // list.
    ASSERT_EQ(rec.events().size(), 3u);
    const AudioEvent& p = rec.events()[0];
    EXPECT_EQ(p.kind, AudioEvent::Kind::Play);
    EXPECT_EQ(p.frame, 2u);
    EXPECT_EQ(p.clip, "se06");
    EXPECT_EQ(p.source, "Mother/Arm");
    EXPECT_EQ(p.gain, 0.25f);
    EXPECT_FALSE(p.loop);
    EXPECT_EQ(p.voice, a);
    EXPECT_TRUE(rec.events()[1].loop);
    const AudioEvent& s = rec.events()[2];
    EXPECT_EQ(s.kind, AudioEvent::Kind::Stop);
    EXPECT_EQ(s.frame, 3u);
    EXPECT_EQ(s.clip, "bgm01");
    EXPECT_EQ(s.gain, 0.5f);
    EXPECT_EQ(rec.plays().size(), 2u);
}

}  // namespace
}  // namespace tamago::test
