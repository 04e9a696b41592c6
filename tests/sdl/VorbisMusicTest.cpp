// The tunes through SDL_mixer: decoded, exactly as long as their header (and the rendered score) says,
// their end running into their start without a jump (a seamless loop); played, streamed from the file.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "platform/sdl/SdlAudio.h"

namespace tamago::test {
namespace {

TEST(VorbisMusic, DecodesToItsExactLengthAndLoopsWithoutAJump) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that plays nowhere, so the mixer opens anywhere
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    Resources res(TAMAGO_RESOURCES_DIR);
    for (const char* name : {"bgm01", "bgm02", "bgm04"}) {
        const auto file = res.locate(std::string("audio/") + name + ".ogg");
        ASSERT_TRUE(file) << name;
        std::string error;
        const auto clip = probeClipFile(*file, name, error);
        ASSERT_TRUE(clip) << error;
        Mix_Chunk* chunk = Mix_LoadWAV(file->c_str());
        ASSERT_TRUE(chunk) << Mix_GetError();
        const size_t frames = chunk->alen / 4;  // 16-bit stereo at the clip's own rate
        EXPECT_EQ(frames, clip->frames()) << name;
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        // The step from the last frame to the first is no larger than the music's ordinary steps.
        std::vector<int> steps;
        for (size_t i = 1; i < frames; ++i) steps.push_back(std::abs(s[2 * i] - s[2 * (i - 1)]));
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
        const int usual = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(s[0] - s[2 * (frames - 1)]), usual) << name;
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A looping tune of the built resources on the music group, at half gain (no clip when it cannot be read).
PlayRequest tuneAtHalfGain(const std::string& name) {
    Resources res(TAMAGO_RESOURCES_DIR);
    std::string error;
    PlayRequest music;
    if (const auto file = res.locate("audio/" + name + ".ogg"))
        music.clip = probeClipFile(*file, name, error);
    EXPECT_TRUE(music.clip) << name << ": " << error;
    music.gain = 0.5f;
    music.loop = true;
    music.music = true;
    return music;
}

// A tune on the music group streams from its file: it starts, follows its gain and pause, and stops.
TEST(VorbisMusic, TheSoundDeviceStreamsTunes) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto device = openSdlAudio();
    ASSERT_TRUE(device);
    const PlayRequest music = tuneAtHalfGain("bgm02");
    ASSERT_TRUE(music.clip);
    const Voice v = device->play(music);
    ASSERT_NE(v, kNoVoice);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    device->setGain(v, 0.25f);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);
    device->setPaused(true);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    device->setPaused(false);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_TRUE(device->isPlaying(v));
    device->stop(v);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_FALSE(device->isPlaying(v));
}

// A tune asked for while its file is still on its way (a page fetches the tunes after the title) is no
// failure: it starts when it has arrived, at the gain its voice has by then; one stopped before that
// never starts.
bool tuneOnItsWay = false;

TEST(VorbisMusic, ATuneOnItsWayStartsWhenItArrives) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    setArrivalHooks(
        {[](const std::filesystem::path& p) { return tuneOnItsWay && p.filename() == "bgm04.ogg"; },
         nullptr});
    auto device = openSdlAudio();
    ASSERT_TRUE(device);
    const PlayRequest music = tuneAtHalfGain("bgm04");
    ASSERT_TRUE(music.clip);
    for (const bool stoppedBefore : {false, true}) {
        tuneOnItsWay = true;
        testing::internal::CaptureStderr();
        const Voice v = device->play(music);
        ASSERT_NE(v, kNoVoice);
        device->update(1.0 / 60);
        EXPECT_EQ(Mix_PlayingMusic(), 0) << "not before it is here";
        device->setGain(v, 0.25f);
        if (stoppedBefore) device->stop(v);
        tuneOnItsWay = false;
        device->update(1.0 / 60);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a tune on its way is not a failure";
        EXPECT_EQ(Mix_PlayingMusic(), stoppedBefore ? 0 : 1)
            << "stopped before it arrived: " << stoppedBefore;
        if (!stoppedBefore) EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);
        device->stop(v);
    }
    setArrivalHooks({});
}

}  // namespace
}  // namespace tamago::test
