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

#include "engine/Files.h"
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

// A looping tune of the built resources on the music group, at half gain.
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

// What a recording device played, held against SDL_mixer's own decoding of the tune's file (an
// independent reading), frame by frame of 1/60 s (735 samples).
struct Heard {
    std::vector<float> out, ref;

    Heard(const std::string& wav, const std::filesystem::path& tune) {
        SDL_AudioSpec spec;
        Uint8* bytes = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV(wav.c_str(), &spec, &bytes, &length)) {
            ADD_FAILURE() << SDL_GetError();
            return;
        }
        out = monoOf(reinterpret_cast<const int16_t*>(bytes), length / 4);
        SDL_FreeWAV(bytes);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            ADD_FAILURE() << Mix_GetError();
            return;
        }
        if (Mix_Chunk* chunk = Mix_LoadWAV(tune.c_str())) {
            ref = monoOf(reinterpret_cast<const int16_t*>(chunk->abuf), chunk->alen / 4);
            Mix_FreeChunk(chunk);
        } else {
            ADD_FAILURE() << Mix_GetError();
        }
        Mix_CloseAudio();
    }
    // The recorded frames [from, to) against the file from its frame `at`: the level they are at and
    // how closely they follow the file (1 for the same waveform).
    std::pair<double, double> against(int from, int to, int at) const {
        const float trim = std::pow(10.0f, MasterLimiter::kHeadroomDb / 20);
        double xy = 0, yy = 0, xx = 0;
        for (size_t i = 0; i < size_t(to - from) * 735; ++i) {
            const double x = out[size_t(from - 1) * 735 + i], y = ref[size_t(at - 1) * 735 + i];
            xy += x * y, yy += y * y, xx += x * x;
        }
        return {xy / yy / trim, xx > 0 ? xy / std::sqrt(xx * yy) : 0.0};
    }
    bool silent(int from, int to) const {
        return std::all_of(out.begin() + long(from - 1) * 735, out.begin() + long(to - 1) * 735,
                           [](float x) { return std::abs(x) < 1e-4f; });
    }
};

// Runs n frames of a device, as the engine does.
void runFrames(AudioDevice& device, int n) {
    for (int i = 0; i < n; ++i) {
        device.endFrame();
        device.update(1.0 / 60);
    }
}

// A tune on the music group is decoded from its file as the device mixes: recorded, each stretch of it
// is the file's own decoding at the gain asked, a pause holds it silent where it was, and a stop ends it.
TEST(VorbisMusic, TheSoundDeviceStreamsTunesAtTheirGainAndHoldsThemOverAPause) {
    TempDir dir;
    const PlayRequest music = tuneAtHalfGain("bgm02");
    ASSERT_TRUE(music.clip);
    std::string error;
    auto device = openSdlAudioRecording(dir.str("out.wav"), error);
    ASSERT_TRUE(device) << error;
    const Voice v = device->play(music);
    ASSERT_NE(v, kNoVoice);
    runFrames(*device, 30);  // frames 1-30 at 0.5
    device->setGain(v, 0.25f);
    runFrames(*device, 30);  // 31-60 at 0.25
    device->setPaused(true);
    runFrames(*device, 30);  // 61-90 held
    device->setPaused(false);
    runFrames(*device, 30);  // 91-120 on from where it was, at 0.25
    device->stop(v);
    runFrames(*device, 30);  // 121-150 stopped
    ASSERT_EQ(finishSdlAudioRecording(*device), "");
    device.reset();

    const Heard heard(dir.str("out.wav"), music.clip->file);
    ASSERT_EQ(heard.out.size(), 150u * 735);
    ASSERT_FALSE(heard.ref.empty());
    const struct {
        const char* what;
        int from, to, at;
        double gain;
    } stretches[] = {
        {"at 0.5", 2, 30, 2, 0.5}, {"at 0.25", 32, 60, 32, 0.25}, {"after the pause", 92, 120, 62, 0.25}};
    for (const auto& s : stretches) {
        const auto [gain, likeness] = heard.against(s.from, s.to, s.at);
        EXPECT_NEAR(gain, s.gain, 0.01) << s.what;
        EXPECT_GE(likeness, 0.99) << s.what;
    }
    EXPECT_TRUE(heard.silent(62, 91)) << "held by the pause";
    EXPECT_TRUE(heard.silent(122, 151)) << "stopped";
}

// A tune asked for while its file is still on its way (a page fetches the tunes after the title) is no
// failure: it starts from its beginning when it has arrived, at the gain its voice has by then; one
// stopped before that never starts.
bool tuneOnItsWay = false;

TEST(VorbisMusic, ATuneOnItsWayStartsWhenItArrives) {
    setArrivalHooks(
        {[](const std::filesystem::path& p) { return tuneOnItsWay && p.filename() == "bgm04.ogg"; },
         nullptr});
    const PlayRequest music = tuneAtHalfGain("bgm04");
    ASSERT_TRUE(music.clip);
    for (const bool stoppedBefore : {false, true}) {
        TempDir dir;
        std::string error;
        auto device = openSdlAudioRecording(dir.str("out.wav"), error);
        ASSERT_TRUE(device) << error;
        tuneOnItsWay = true;
        testing::internal::CaptureStderr();
        const Voice v = device->play(music);
        ASSERT_NE(v, kNoVoice);
        runFrames(*device, 10);  // frames 1-10: not here yet
        device->setGain(v, 0.25f);
        if (stoppedBefore) device->stop(v);
        tuneOnItsWay = false;
        runFrames(*device, 40);  // 11-50
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a tune on its way is not a failure";
        ASSERT_EQ(finishSdlAudioRecording(*device), "");
        device.reset();

        const Heard heard(dir.str("out.wav"), music.clip->file);
        ASSERT_EQ(heard.out.size(), 50u * 735);
        EXPECT_TRUE(heard.silent(1, 11)) << "not before it is here";
        if (stoppedBefore) {
            EXPECT_TRUE(heard.silent(11, 51)) << "stopped before it arrived";
            continue;
        }
        // It starts on one of the frames after its arrival: the one whose stretch follows the file.
        std::pair<double, double> best{0, 0};
        for (int start = 11; start <= 14; ++start) {
            const auto h = heard.against(start + 1, start + 30, 2);
            if (h.second > best.second) best = h;
        }
        EXPECT_GE(best.second, 0.99) << "the tune from its beginning";
        EXPECT_NEAR(best.first, 0.25, 0.01) << "at the gain set while it was on its way";
    }
    setArrivalHooks({});
}

}  // namespace
}  // namespace tamago::test
