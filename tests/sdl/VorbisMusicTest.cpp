// The tunes as SDL_mixer decodes them: exactly as long as their header (and the rendered score) says,
// and their end runs into their start without a jump, so the loop is seamless.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/engine/audio/AudioClip.h"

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

}  // namespace
}  // namespace tamago::test
