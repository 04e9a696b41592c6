// The synthesizer: note lengths and levels, score errors, seamless loops, WAV files, and the game's sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/synth/src/Loudness.h"
#include "tools/synth/src/Render.h"
#include "tools/synth/src/Score.h"
#include "tools/synth/src/SoundFigures.h"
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
    fs::path dir = fs::temp_directory_path() / ("synth_wav_" + std::to_string(::getpid()));
    fs::create_directories(dir);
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
    fs::remove_all(dir);
}

// A sine of `hz` at `dbfs` for `seconds`, on `channel` of `channels` (the others silent).
std::vector<float> sine(double hz, double dbfs, double seconds, int rate, int channels = 1, int channel = 0) {
    const size_t n = size_t(seconds * rate);
    std::vector<float> out(n * size_t(channels), 0.0f);
    const double a = std::pow(10.0, dbfs / 20.0);
    for (size_t i = 0; i < n; ++i)
        out[i * size_t(channels) + size_t(channel)] = float(a * std::sin(2 * M_PI * hz * double(i) / rate));
    return out;
}

// A group's target from the shared table.
double groupLufs(const std::string& name) {
    for (const auto& g : loudnessGroups())
        if (g.name == name) return g.lufs;
    ADD_FAILURE() << "no loudness group " << name;
    return 0;
}

struct LoudnessCase {
    const char* name;
    double hz, dbfs;
    int rate, channels;
    bool bothChannels;
    double lufs;
    friend std::ostream& operator<<(std::ostream& o, const LoudnessCase& c) { return o << c.name; }
};

class Loudness : public ::testing::TestWithParam<LoudnessCase> {};

// The standard's own reference: a full-scale 1 kHz sine on one channel reads -3.01 LUFS, and the scale
// is in decibels, so 20 dB less reads 20 LU less, at any sample rate.
TEST_P(Loudness, MatchesTheStandardsReference) {
    const LoudnessCase& c = GetParam();
    std::vector<float> x = sine(c.hz, c.dbfs, 5.0, c.rate, c.channels, 0);
    if (c.bothChannels)
        for (size_t i = 1; i < x.size(); i += 2) x[i] = x[i - 1];
    EXPECT_NEAR(integratedLoudness(x, c.rate, c.channels), c.lufs, 0.02) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Loudness,
                         ::testing::Values(LoudnessCase{"fullScale48k", 1000, 0, 48000, 1, false, -3.01},
                                           LoudnessCase{"fullScale44k", 1000, 0, 44100, 1, false, -3.01},
                                           LoudnessCase{"minus20dB", 1000, -20, 48000, 1, false, -23.01},
                                           LoudnessCase{"leftOnlyOfStereo", 1000, 0, 48000, 2, false, -3.01},
                                           LoudnessCase{"bothChannels", 1000, 0, 48000, 2, true, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Loudness, GatesOutSilenceAndQuietStretches) {
    std::vector<float> x = sine(1000, -20, 20.0, 48000);
    const double alone = integratedLoudness(x, 48000);
    x.resize(x.size() * 3, 0.0f);  // forty seconds of silence after it: under the absolute gate
    EXPECT_NEAR(integratedLoudness(x, 48000), alone, 0.05);
    std::vector<float> quiet = sine(1000, -45, 20.0, 48000);  // 25 LU under: under the relative gate
    std::copy(quiet.begin(), quiet.end(), x.begin() + long(x.size() / 2));
    EXPECT_NEAR(integratedLoudness(x, 48000), alone, 0.05);
    EXPECT_LE(integratedLoudness(std::vector<float>(1000, 0.0f), 48000), kSilenceLufs);
}

// A sound shorter than a block reads as it plays on a 400 ms meter: 100 ms of a tone is a quarter of the
// block's energy (6 LU under the same tone held), and a sound of exactly a block reads as the tone.
TEST(Loudness, AShortSoundIsMeasuredOnAWholeBlock) {
    const double held = integratedLoudness(sine(1000, -20, 2.0, 48000), 48000);
    EXPECT_NEAR(integratedLoudness(sine(1000, -20, 0.1, 48000), 48000), held - 6.02, 0.1);
    EXPECT_NEAR(integratedLoudness(sine(1000, -20, 0.4, 48000), 48000), held, 0.1);
}

TEST(Loudness, APhoneSpeakerLosesTheBassOnly) {
    const auto bass = sine(80, -10, 3.0, kSampleRate), voice = sine(1500, -10, 3.0, kSampleRate);
    EXPECT_LT(phoneLoudness(bass, kSampleRate), integratedLoudness(bass, kSampleRate) - 20.0);
    EXPECT_NEAR(phoneLoudness(voice, kSampleRate), integratedLoudness(voice, kSampleRate), 0.1);
    EXPECT_GT(lowShare(bass, kSampleRate), 0.95);
    EXPECT_LT(lowShare(voice, kSampleRate), 0.01);
}

TEST(Synth, NormalisesToItsLoudnessTargetUnderTheCeiling) {
    // A sustained tone reaches its target exactly; a spiky one is limited, never clipped.
    const std::string tone = "tempo 60\nloudness -18\npeak -1\ninstr i square a=0.01 s=1\ntrack t i\nA4/1\n";
    const std::vector<float> out = render(parseScore(tone));
    EXPECT_NEAR(integratedLoudness(out, kSampleRate), -18.0, 0.1);
    const std::string spiky =
        "tempo 60\nloudness -12\npeak -1\ninstr k sine a=0.001 d=0.2 s=0 pitch=20\ntrack t k\nf100/0.3\n";
    double limited = 0;
    const std::vector<float> hit = render(parseScore(spiky), kSampleRate, &limited);
    EXPECT_LE(dbfs(peakOf(hit)), -1.0 + 1e-6);
    EXPECT_GT(limited, 0.5);
    EXPECT_LE(limited, 6.0 + 1e-6);
    EXPECT_GT(
        integratedLoudness(hit, kSampleRate),
        integratedLoudness(render(parseScore("tempo 60\npeak -1\ninstr k sine a=0.001 d=0.2 s=0 pitch=20\n"
                                             "track t k\nf100/0.3\n")),
                           kSampleRate) +
            0.5);
    // A group sets the target from the shared table.
    Score grouped = parseScore("group music\n");
    EXPECT_EQ(grouped.group, "music");
    EXPECT_DOUBLE_EQ(grouped.loudnessLufs, groupLufs("music"));
    EXPECT_THROW(parseScore("group loud\n"), ParseError);
}

TEST(Synth, ScatterStrewsGrainsThinningOutWithinTheirRanges) {
    Score s = parseScore(
        "tempo 60\ninstr n noise filter=bp\ntrack t n\nat 1\nscatter 200 0.15 0.005 0.03 2000 8000\nr/1\n");
    ASSERT_EQ(s.notes.size(), 200u);
    int early = 0;
    for (const Note& n : s.notes) {
        EXPECT_GE(n.start, 1.0);
        EXPECT_LE(n.start, 1.15);
        EXPECT_GE(n.length, 0.005);
        EXPECT_LE(n.length, 0.03);
        EXPECT_GE(n.cutoff, 2000.0);
        EXPECT_LE(n.cutoff, 8000.0);
        early += n.start < 1.075;
    }
    EXPECT_GT(early, 120);  // the first half holds most of them
    EXPECT_THROW(parseScore("instr n noise\ntrack t n\nscatter 5 0.1 0.01 0.02 3000 2000\n"), ParseError);
}

// Energy of `x` near `hz` (a single-bin DFT).
double energyAt(const std::vector<float>& x, size_t from, size_t to, double hz) {
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
        re += x[i] * std::cos(2 * M_PI * hz * double(i) / kSampleRate);
        im += x[i] * std::sin(2 * M_PI * hz * double(i) / kSampleRate);
    }
    return re * re + im * im;
}

TEST(Synth, FormantsMoveAlongTheirPath) {
    // A 200 Hz buzz whose second formant glides from 2600 to 1400 Hz: the 13th harmonic (2600 Hz)
    // is strong at the start and weak at the end; the 7th (1400 Hz) the other way round.
    Score s = parseScore(
        "tempo 60\npeak -1\nformant v 0.1:500,2600,3300 0.9:500,1400,3300\n"
        "instr i saw a=0.01 s=1 formant=v\ntrack t i\nf200/1\n");
    ASSERT_EQ(s.formants.size(), 1u);
    EXPECT_DOUBLE_EQ(s.formants[0].at(0.5)[1], 2000.0);
    const std::vector<float> out = render(s);
    const size_t a = kSampleRate / 20, b = kSampleRate / 5, c = kSampleRate * 8 / 10,
                 d = kSampleRate * 95 / 100;
    EXPECT_GT(energyAt(out, a, b, 2600), 10 * energyAt(out, c, d, 2600) * double(b - a) / double(d - c));
    EXPECT_GT(energyAt(out, c, d, 1400), 10 * energyAt(out, a, b, 1400) * double(d - c) / double(b - a));
    EXPECT_THROW(parseScore("instr i saw formant=nope\n"), ParseError);
    EXPECT_THROW(parseScore("formant v 0.2:500,1500\n"), ParseError);
}

// The game's sounds, as the build renders them, each measured against its group.
struct Built {
    std::string name, group;
    double target = 0, lufs = 0, phone = 0, peakDb = 0, seconds = 0;
    std::vector<float> samples;
};

std::vector<Built> builtSounds() {
    std::vector<Built> out;
    for (const auto& entry : fs::directory_iterator(fs::path(TAMAGO_SOURCE_DIR) / "assets" / "audio")) {
        if (entry.path().extension() != ".score") continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        Built b;
        b.name = entry.path().stem().string();
        const Score score = parseScore(text.str());
        b.group = score.group;
        b.target = score.loudnessLufs;
        // Effects ship as rendered; the tunes ship as Vorbis of the rendered file.
        const fs::path wavPath = b.group == "music"
                                     ? fs::path(TAMAGO_AUDIO_RENDER_DIR) / (b.name + ".wav")
                                     : fs::path(TAMAGO_RESOURCES_DIR) / "audio" / (b.name + ".wav");
        if (!fs::exists(wavPath)) continue;
        WavData wav = readWav(wavPath.string());
        for (int16_t v : wav.samples) b.samples.push_back(float(v / 32767.0));
        b.lufs = integratedLoudness(b.samples, wav.sampleRate);
        b.phone = phoneLoudness(b.samples, wav.sampleRate);
        b.peakDb = dbfs(peakOf(b.samples));
        b.seconds = double(b.samples.size()) / wav.sampleRate;
        out.push_back(std::move(b));
    }
    std::sort(out.begin(), out.end(), [](const Built& a, const Built& b) { return a.name < b.name; });
    return out;
}

TEST(BuiltSounds, EveryScoreNamesAGroupAndNothingClips) {
    const auto sounds = builtSounds();
    ASSERT_GE(sounds.size(), 20u);
    for (const Built& b : sounds) {
        EXPECT_FALSE(b.group.empty()) << b.name;
        EXPECT_LE(b.peakDb, -0.95) << b.name;
        if (b.group == "music") {
            EXPECT_NEAR(b.lufs, b.target, 0.5) << b.name;
            EXPECT_NEAR(b.target, groupLufs("music"), 2.0) << b.name;
            EXPECT_GE(b.seconds, 20.0) << b.name;
            EXPECT_LE(b.seconds, 100.0) << b.name;
            // The round's tune runs a medium round through before it repeats.
            if (b.name == "bgm02") EXPECT_GE(repetitionSeconds(b.samples, kSampleRate), 90.0);
            EXPECT_LE(seamStep(b.samples), typicalLargeStep(b.samples, 0.99)) << b.name;
            // A phone speaker carries the tune: most of its weight sits above 200 Hz, and the mix
            // never drops out between notes.
            EXPECT_LT(lowShare(b.samples, kSampleRate), 0.35) << b.name;
            EXPECT_EQ(silentHoles(b.samples, kSampleRate, 0.005, 0.001, true), 0) << b.name;
        } else {
            EXPECT_LE(b.seconds, 2.0) << b.name;
        }
    }
}

// A phone's speaker plays little under 300 Hz: every effect keeps most of its energy above it, and the
// shout, the super strike and the break still read through a speaker that starts at 800 Hz.
TEST(BuiltSounds, EffectsCarryOnAPhoneSpeaker) {
    int effects = 0;
    for (const Built& b : builtSounds()) {
        if (b.group == "music") continue;
        const SpectrumFigures f = spectrumFigures(b.samples, kSampleRate);
        EXPECT_GE(f.above300, 0.6) << b.name;
        if (b.name == "se11" || b.name == "se07" || b.name == "se14") {
            EXPECT_GE(f.above800, 0.35) << b.name;
        }
        ++effects;
    }
    EXPECT_GE(effects, 18);
}

// The guarded clang is a struck iron pan, not a bell: bright, its energy mostly above 800 Hz, each part
// dying away exponentially (the body slowly, the highs fast) and ringing out before the file ends.
TEST(BuiltSounds, TheGuardRingsLikeStruckIron) {
    const auto sounds = builtSounds();
    auto it = std::find_if(sounds.begin(), sounds.end(), [](const Built& b) { return b.name == "guard"; });
    ASSERT_NE(it, sounds.end());
    const SpectrumFigures f = spectrumFigures(it->samples, kSampleRate);
    EXPECT_GE(f.band2to8, 0.15);
    EXPECT_GE(f.centroid, 1500.0);
    EXPECT_GE(f.above800, 0.5);
    EXPECT_NEAR(f.decayLow, 1.2, 0.3) << "the body rings about 1.2 s";
    EXPECT_NEAR(f.decayHigh, 0.3, 0.15) << "the highs about 0.3 s";
    // Not cut off: the last 10 ms are 50 dB under the loudest sample.
    double tail = 0;
    for (size_t i = it->samples.size() - kSampleRate / 100; i < it->samples.size(); ++i)
        tail = std::max(tail, double(std::abs(it->samples[i])));
    EXPECT_LT(dbfs(tail), dbfs(peakOf(it->samples)) - 50);
}

// Impacts are the loudest effects, in the room and on a phone; interface sounds the quietest.
// What a strike did is heard over the strike in the first 150 ms after the landing, in every mood: the
// crack 3 LU over it and the guard's clang 2 LU (the strike sound starts a frame before the landing, the
// cue on it). The break is the loudest effect over that moment.
TEST(BuiltSounds, OutcomeCuesStandOverTheStrikesAndTheBreakIsLoudest) {
    std::map<std::string, std::vector<float>> sound;
    for (Built& b : builtSounds()) sound[b.name] = std::move(b.samples);
    const size_t window = kSampleRate * 3 / 20, landing = kSampleRate / 60;
    auto at = [&](const std::string& name, size_t from) {
        EXPECT_TRUE(sound.count(name)) << name;
        return stretchLoudness(sound[name], kSampleRate, from, window);
    };
    const struct {
        const char* cue;
        double least;
    } cues[] = {{"se08", 3.0}, {"guard", 2.0}};
    for (const char* strike : {"se06", "se07", "se16"})
        for (const auto& c : cues)
            EXPECT_GE(at(c.cue, 0) - at(strike, landing), c.least) << c.cue << " over " << strike;
    for (const auto& [name, samples] : sound)
        if (name != "se14" && name.rfind("bgm", 0) != 0) EXPECT_GT(at("se14", 0), at(name, 0)) << name;
}

TEST(BuiltSounds, GroupsKeepTheirLoudnessOrder) {
    std::map<std::string, std::pair<double, double>> span;  // group -> quietest, loudest
    std::map<std::string, std::pair<double, double>> phone;
    for (const Built& b : builtSounds()) {
        auto widen = [](auto& m, const std::string& g, double v) {
            auto [it, fresh] = m.try_emplace(g, v, v);
            it->second.first = std::min(it->second.first, v);
            it->second.second = std::max(it->second.second, v);
        };
        // A ring (the guarded clang dies away over two seconds) is as loud as the moment it is struck;
        // its integrated loudness, taken over the whole ring, says little about that.
        const bool rings = b.group != "music" && b.seconds > 1.5;
        widen(span, b.group, rings ? loudestMoment(b.samples, kSampleRate) : b.lufs);
        widen(phone, b.group, rings ? loudestMoment(b.samples, kSampleRate, 1, true) : b.phone);
    }
    ASSERT_TRUE(span.count("impact") && span.count("alert") && span.count("sparkle") && span.count("ui"));
    for (const char* quieter : {"alert", "sparkle", "ui"})
        EXPECT_GT(span["impact"].first, span[quieter].second) << quieter;
    EXPECT_GT(span["alert"].first, span["ui"].second);
    EXPECT_GT(span["sparkle"].first, span["ui"].second);
    EXPECT_GT(phone["impact"].first, phone["ui"].second);
    // The table itself says the same.
    std::map<std::string, double> target;
    for (const auto& g : loudnessGroups()) target[g.name] = g.lufs;
    EXPECT_GT(target["impact"], target["alert"]);
    EXPECT_GT(target["impact"], target["sparkle"]);
    EXPECT_GT(target["alert"], target["ui"]);
    // What a strike did stands over the strike; the tunes sit under the effects, so a hit stands over
    // the music in the same moment.
    EXPECT_GE(target["impact"] - target["strike"], 3.0);
    EXPECT_GE(target["ui"] - target["music"], 2.0);
}

}  // namespace
