// The mixer's decibel levels, the gain of each group and how sources are routed through them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioMixer.h"

namespace tamago {
namespace {

// Expected gains follow 10^(dB/20), so -20 dB gives 0.1 and 6.0206 dB gives 2. The curve stops at
// -80 dB: there the formula would still give 0.0001, but the gain must be 0.
TEST(AudioMixer, DecibelsToGain) {
    struct Case {
        float dB, gain;
    };
    const Case cases[] = {
        {0, 1},   {-6.0206f, 0.5f}, {-20, 0.1f},  {-40, 0.01f}, {-60, 0.001f}, {-79.9f, 1.0116e-4f},
        {-80, 0}, {-120, 0},        {6.0206f, 2}, {20, 10},     {40, 10}};
    // The tolerance scales with the gain. For the silent rows it shrinks to 1e-9, so a leftover
    // 0.0001 would fail.
    for (const auto& c : cases)
        EXPECT_NEAR(AudioMixer::decibelsToGain(c.dB), c.gain, c.gain * 1e-4f + 1e-9f) << c.dB << " dB";
    EXPECT_EQ(AudioMixer::decibelsToGain(std::nanf("")), 0);
}

TEST(AudioMixer, ExposedParametersAreReadAndWritten) {
    AudioMixer m;
    float dB = 1;
    for (const char* p : {"MasterVolume", "BGMVolume", "SEVolume"}) {
        ASSERT_TRUE(m.GetFloat(p, dB)) << p;
        EXPECT_EQ(dB, 0) << p;
    }
    EXPECT_TRUE(m.SetFloat("SEVolume", -12.5f));
    ASSERT_TRUE(m.GetFloat("SEVolume", dB));
    EXPECT_EQ(dB, -12.5f);
    // A level below the floor is accepted but reads back as the floor.
    EXPECT_TRUE(m.SetFloat("BGMVolume", -300));
    ASSERT_TRUE(m.GetFloat("BGMVolume", dB));
    EXPECT_EQ(dB, AudioMixer::kSilentDb);

    // The 3 is a marker: a failed read must leave the caller's variable as it was.
    dB = 3;
    EXPECT_FALSE(m.SetFloat("Music", -10));
    EXPECT_FALSE(m.GetFloat("Music", dB));
    EXPECT_EQ(dB, 3);
}

TEST(AudioMixer, GroupGainIsTheProductDownToMaster) {
    AudioMixer m;
    m.SetFloat("MasterVolume", -20);    // 0.1
    m.SetFloat("BGMVolume", -6.0206f);  // 0.5
    m.SetFloat("SEVolume", -80);        // silent
    EXPECT_NEAR(m.groupGain("Master"), 0.1f, 1e-6f);
    // 0.5 for the group times 0.1 for Master.
    EXPECT_NEAR(m.groupGain("BGM"), 0.05f, 1e-6f);
    EXPECT_EQ(m.groupGain("SE"), 0);
    EXPECT_NEAR(m.groupGain("Voices"), 0.1f, 1e-6f) << "an unknown group goes to Master";
    EXPECT_TRUE(m.hasGroup("SE"));
    EXPECT_FALSE(m.hasGroup("Voices"));
}

}  // namespace
}  // namespace tamago
