// The tunes through SDL_mixer: decoded, exactly as long as their header (and the rendered score) says,
// their end running into their start without a jump (a seamless loop); played, decoded from the file.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/MasterLimiter.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/common/TempDir.h"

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

// 16-bit stereo frames as the mean of their channels.
std::vector<float> monoOf(const int16_t* s, size_t frames) {
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i) out[i] = float((s[2 * i] + s[2 * i + 1]) / 2.0 / 32768.0);
    return out;
}

// A tune on the music group is decoded from its file as the device mixes: recorded, each stretch of it
// is SDL_mixer's own decoding of the file (an independent reading) at the gain asked, a pause holds it
// silent where it was, and a stop ends it.
TEST(VorbisMusic, TheSoundDeviceStreamsTunesAtTheirGainAndHoldsThemOverAPause) {
    TempDir dir;
    Resources res(TAMAGO_RESOURCES_DIR);
    const auto file = res.locate("audio/bgm02.ogg");
    ASSERT_TRUE(file);
    std::string error;
    auto clip = probeClipFile(*file, "bgm02", error);
    ASSERT_TRUE(clip) << error;
    auto device = openSdlAudioRecording(dir.str("out.wav"), error);
    ASSERT_TRUE(device) << error;
    PlayRequest music;
    music.clip = clip;
    music.gain = 0.5f;
    music.loop = true;
    music.music = true;
    const Voice v = device->play(music);
    ASSERT_NE(v, kNoVoice);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            device->endFrame();
            device->update(1.0 / 60);
        }
    };
    frames(30);  // frames 1-30 at 0.5
    device->setGain(v, 0.25f);
    frames(30);  // 31-60 at 0.25
    device->setPaused(true);
    frames(30);  // 61-90 held
    device->setPaused(false);
    frames(30);  // 91-120 on from where it was, at 0.25
    device->stop(v);
    frames(30);  // 121-150 stopped
    ASSERT_EQ(finishSdlAudioRecording(*device), "");
    device.reset();

    SDL_AudioSpec spec;
    Uint8* bytes = nullptr;
    Uint32 length = 0;
    ASSERT_TRUE(SDL_LoadWAV(dir.str("out.wav").c_str(), &spec, &bytes, &length)) << SDL_GetError();
    const std::vector<float> out = monoOf(reinterpret_cast<const int16_t*>(bytes), length / 4);
    SDL_FreeWAV(bytes);
    ASSERT_EQ(out.size(), 150u * 735);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    Mix_Chunk* chunk = Mix_LoadWAV(file->c_str());
    ASSERT_TRUE(chunk) << Mix_GetError();
    const std::vector<float> ref = monoOf(reinterpret_cast<const int16_t*>(chunk->abuf), chunk->alen / 4);
    Mix_FreeChunk(chunk);
    Mix_CloseAudio();

    // The recorded stretch of frames [from, to) against the file from `at` (in frames of 1/60 s): the
    // level it is at and how closely it follows the file (1 for the same waveform).
    const float trim = std::pow(10.0f, MasterLimiter::kHeadroomDb / 20);
    auto heard = [&](int from, int to, int at) {
        double xy = 0, yy = 0, xx = 0;
        for (size_t i = 0; i < size_t(to - from) * 735; ++i) {
            const double x = out[size_t(from - 1) * 735 + i], y = ref[size_t(at - 1) * 735 + i];
            xy += x * y, yy += y * y, xx += x * x;
        }
        return std::pair{xy / yy / trim, xx > 0 ? xy / std::sqrt(xx * yy) : 0.0};
    };
    auto silent = [&](int from, int to) {
        return std::all_of(out.begin() + long(from - 1) * 735, out.begin() + long(to - 1) * 735,
                           [](float x) { return std::abs(x) < 1e-4f; });
    };
    const struct {
        const char* what;
        int from, to, at;
        double gain;
    } stretches[] = {
        {"at 0.5", 2, 30, 2, 0.5}, {"at 0.25", 32, 60, 32, 0.25}, {"after the pause", 92, 120, 62, 0.25}};
    for (const auto& s : stretches) {
        const auto [gain, likeness] = heard(s.from, s.to, s.at);
        EXPECT_NEAR(gain, s.gain, 0.01) << s.what;
        EXPECT_GE(likeness, 0.99) << s.what;
    }
    EXPECT_TRUE(silent(62, 91)) << "held by the pause";
    EXPECT_TRUE(silent(122, 151)) << "stopped";
}

}  // namespace
}  // namespace tamago::test
