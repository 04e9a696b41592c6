// The synthesizer: note lengths and levels, score errors, seamless loops, WAV files, and the game's sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/common/TempDir.h"
#include "tools/synth/src/Render.h"
#include "tools/synth/src/Score.h"
#include "tools/synth/src/Wav.h"

namespace fs = std::filesystem;
using namespace tamago::synth;

namespace {

double peakOf(const std::vector<float>& s) {
    double p = 0;
    for (float v : s) p = std::max(p, static_cast<double>(std::abs(v)));
    return p;
}

double dbfs(double linear) {
    return 20.0 * std::log10(linear);
}

// The step between neighbouring samples that only a small share of steps exceed.
template <typename T>
double typicalLargeStep(const std::vector<T>& s, double quantile) {
    std::vector<double> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(double(s[i]) - double(s[i - 1])));
    std::sort(steps.begin(), steps.end());
    return steps[static_cast<size_t>(quantile * (steps.size() - 1))];
}

template <typename T>
double seamStep(const std::vector<T>& s) {
    return std::abs(double(s.front()) - double(s.back()));
}

struct NoteCase {
    const char* name;
    double tempo, beats, release, peakDb;
    friend std::ostream& operator<<(std::ostream& o, const NoteCase& c) { return o << c.name; }
};

class SingleNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(SingleNote, LastsItsBeatsPlusReleaseAndPeaksAtTheTarget) {
    const NoteCase& c = GetParam();
    std::string text = "tempo " + std::to_string(c.tempo) + "\npeak " + std::to_string(c.peakDb) +
                       "\ninstr tone square a=0.01 d=0.1 s=0.5 r=" + std::to_string(c.release) +
                       "\ntrack t tone\nA4/" + std::to_string(c.beats) + "\n";
    std::vector<float> out = render(parseScore(text));
    const double seconds = c.beats * 60.0 / c.tempo + c.release;
    EXPECT_NEAR(static_cast<double>(out.size()), seconds * kSampleRate, 2.0) << c.name;
    EXPECT_NEAR(dbfs(peakOf(out)), c.peakDb, 0.01) << c.name;
    EXPECT_GT(std::abs(out[static_cast<size_t>(0.5 * c.beats * 60.0 / c.tempo * kSampleRate)]), 0.0f)
        << c.name;
    EXPECT_LT(std::abs(out.back()), 1e-3f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleNote,
                         ::testing::Values(NoteCase{"one beat at 120", 120, 1, 0.1, -6},
                                           NoteCase{"two beats at 90", 90, 2, 0.25, -1},
                                           NoteCase{"short staccato", 200, 0.25, 0.02, -12}),
                         [](const auto& info) { return std::string("case") + std::to_string(info.index); });

TEST(Synth, ExplicitLengthAndNotesFromNames) {
    Score s = parseScore("tempo 60\nlength 0.5\ninstr i sine\ntrack t i\nC4+E4/0.25 r/0.1 A#4>Bb5/0.1@0.5\n");
    ASSERT_EQ(s.notes.size(), 3u);
    EXPECT_NEAR(s.notes[0].freq, 261.6256, 1e-3);
    EXPECT_NEAR(s.notes[1].freq, 329.6276, 1e-3);
    EXPECT_DOUBLE_EQ(s.notes[2].start, 0.35);
    EXPECT_NEAR(s.notes[2].freqEnd, 2 * s.notes[2].freq, 1e-9);
    EXPECT_DOUBLE_EQ(s.notes[2].volume, 0.5);
    EXPECT_EQ(render(s).size(), static_cast<size_t>(kSampleRate / 2));
    EXPECT_DOUBLE_EQ(noteFrequency("A4"), 440.0);
    EXPECT_DOUBLE_EQ(noteFrequency("f1000"), 1000.0);
}

TEST(Synth, MacrosRepeatAndTracksOverrideTheirInstrument) {
    Score s = parseScore(
        "instr i square vol=0.2\ndefine two C4/0.5 D4 # a comment\n"
        "track a i\n$two*3\ntrack b i vol=0.7 transpose=12\nat 4\nC#4/1\n");
    ASSERT_EQ(s.notes.size(), 7u);
    EXPECT_DOUBLE_EQ(s.notes[5].start, 2.5);
    EXPECT_DOUBLE_EQ(s.patches[s.notes[0].patch].volume, 0.2);
    EXPECT_DOUBLE_EQ(s.patches[s.notes[6].patch].volume, 0.7);
    EXPECT_DOUBLE_EQ(s.notes[6].start, 4.0);
    EXPECT_NEAR(s.notes[6].freq, 2 * noteFrequency("C#4"), 1e-9);
}

struct BadScore {
    const char* text;
    int line;
    friend std::ostream& operator<<(std::ostream& o, const BadScore& b) { return o << '"' << b.text << '"'; }
};

class ScoreErrors : public ::testing::TestWithParam<BadScore> {};

TEST_P(ScoreErrors, NameTheLine) {
    try {
        parseScore(GetParam().text);
        FAIL() << "accepted: " << GetParam().text;
    } catch (const ParseError& e) {
        EXPECT_EQ(e.line, GetParam().line) << GetParam().text << " -> " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreErrors,
    ::testing::Values(BadScore{"tempo fast\n", 1}, BadScore{"tempo 0\n", 1}, BadScore{"\ninstr a kazoo\n", 2},
                      BadScore{"instr a sine x=1\n", 1}, BadScore{"instr a sine\ntrack t b\n", 2},
                      BadScore{"instr a sine\ntrack t a\nH4/1\n", 3},
                      BadScore{"instr a sine\ntrack t a\nC4/0\n", 3},
                      BadScore{"instr a sine\ntrack t a\n$nope\n", 3},
                      BadScore{"define m $m\ninstr a sine\ntrack t a\n$m\n", 4}, BadScore{"C4/1\n", 1},
                      BadScore{"echo 1 1.5 0\n", 1}, BadScore{"peak 3\n", 1},
                      BadScore{"instr a sine\ntrack t a\n/1\n", 3},
                      BadScore{"define a C4 C4 C4 C4 C4 C4 C4 C4 C4 C4\ndefine b $a*1000\n"
                               "instr i sine\ntrack t i\n$b*1000\n",
                               5}));

TEST(Synth, LoopWrapsWhatRingsPastTheEndOntoTheStart) {
    // Nothing starts before beat 1, and a long note with echo crosses the loop's end.
    Score s = parseScore(
        "tempo 120\nloop 4\necho 0.5 0.4 3000\n"
        "instr i triangle a=0.01 d=0.2 s=0.6 r=0.3 echo=0.5\n"
        "track t i\nat 1\nC5/0.5 E5 G5/1 C6/1.5\n");
    std::vector<float> out = render(s);
    ASSERT_EQ(out.size(), static_cast<size_t>(2 * kSampleRate));
    EXPECT_GT(peakOf(std::vector<float>(out.begin(), out.begin() + kSampleRate / 4)), 0.05);
    EXPECT_LE(seamStep(out), typicalLargeStep(out, 0.99));
}

TEST(Synth, RefusesScoresLongerThanTenMinutes) {
    EXPECT_THROW(render(parseScore("tempo 60\nloop 601\n")), std::invalid_argument);
    EXPECT_THROW(render(parseScore("tempo 1\ninstr i sine\ntrack t i\nC4/11\n")), std::invalid_argument);
}

TEST(Wav, RoundTripsThroughAFile) {
    const tamago::test::TempDir tmp;
    const fs::path& dir = tmp.path();
    WavData wav;
    wav.samples = toPcm16({0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f});
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{0, 16384, -16384, 32767, -32767, 32767}));
    writeWav((dir / "a.wav").string(), wav);
    EXPECT_EQ(fs::file_size(dir / "a.wav"), 44u + 12u);
    WavData back = readWav((dir / "a.wav").string());
    EXPECT_EQ(back.sampleRate, 44100);
    EXPECT_EQ(back.channels, 1);
    EXPECT_EQ(back.samples, wav.samples);
    EXPECT_THROW(readWav((dir / "missing.wav").string()), std::runtime_error);
}

// The game's sounds, as the build renders them.
struct Sound {
    const char* name;
    bool music;
    friend std::ostream& operator<<(std::ostream& o, const Sound& s) { return o << s.name; }
};

class BuiltSound : public ::testing::TestWithParam<Sound> {};

const std::vector<Sound> kSounds = {{"bgm01", true}, {"bgm02", true}, {"bgm04", true},  {"se01", false},
                                    {"se04", false}, {"se05", false}, {"se06", false},  {"se07", false},
                                    {"se08", false}, {"se11", false}, {"se12", false},  {"se14", false},
                                    {"se15", false}, {"se16", false}, {"guard", false}, {"sparkle", false}};

TEST_P(BuiltSound, IsThereAtItsLengthAndLevel) {
    const Sound& s = GetParam();
    const fs::path file = fs::path(TAMAGO_RESOURCES_DIR) / "audio" / (std::string(s.name) + ".wav");
    ASSERT_TRUE(fs::exists(file)) << file;
    WavData wav = readWav(file.string());
    EXPECT_EQ(wav.sampleRate, kSampleRate);
    ASSERT_FALSE(wav.samples.empty());
    const double seconds = static_cast<double>(wav.samples.size()) / wav.channels / wav.sampleRate;
    double peak = 0;
    for (int16_t v : wav.samples) peak = std::max(peak, std::abs(v / 32767.0));
    if (s.music) {
        EXPECT_GE(seconds, 20.0) << s.name;
        EXPECT_LE(seconds, 40.0) << s.name;
        EXPECT_NEAR(dbfs(peak), -7.0, 0.5) << s.name;  // about 6 dB under the effects
        EXPECT_LE(seamStep(wav.samples), typicalLargeStep(wav.samples, 0.99)) << s.name;
    } else {
        EXPECT_LE(seconds, 1.5) << s.name;
        EXPECT_NEAR(dbfs(peak), -1.0, 0.5) << s.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Game, BuiltSound, ::testing::ValuesIn(kSounds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
