// The round's sound as the mixer plays it, recorded headless with --audio-out: a seeded bot round,
// and the title with its start click. Each is recorded twice from the same seed and input: the whole
// mix, and the music alone (effects slider at 0), so the effects are the difference and each can be set
// against the music in the same 400 ms. Checks the mix never reaches full scale and keeps its true peak
// under -1 dBFS, the loud part of every traced strike, guard and crack starts on its frame, and effects
// stand over the music.
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/MasterLimiter.h"
#include "tests/e2e/E2eSupport.h"
#include "tools/synth/src/Loudness.h"
#include "tools/synth/src/Wav.h"

namespace tamago::e2e {
namespace {

using nlohmann::json;

constexpr int kRate = 44100;
constexpr int kFrameSamples = kRate / 60;

struct Recording : TracedRun {
    synth::WavData wav;
};

Recording record(TempFolder& dir, const std::string& name, const std::vector<std::string>& run, int frames,
                 const std::string& prefs) {
    std::filesystem::create_directories(dir.path() / (name + "-data"));
    if (!prefs.empty()) std::ofstream(dir.str(name + "-data/prefs.json")) << prefs;
    std::vector<std::string> args = {"--audio-out", dir.str(name + ".wav")};
    args.insert(args.end(), run.begin(), run.end());
    Recording r{runTraced(dir, name, frames, args), {}};
    if (r.result.exitCode == 0) r.wav = synth::readWav(dir.str(name + ".wav"));
    return r;
}

// Both channels at their mean, as floats.
std::vector<float> mono(const synth::WavData& wav) {
    std::vector<float> out(wav.samples.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float((wav.samples[2 * i] + wav.samples[2 * i + 1]) / 2.0 / 32767.0);
    return out;
}

// The highest peak between samples too, from a four-times windowed-sinc interpolation.
double truePeakDb(const synth::WavData& wav) {
    constexpr int kHalf = 8;
    const double pi = 3.14159265358979323846;
    double peak = 0;
    const size_t frames = wav.samples.size() / 2;
    for (int c = 0; c < 2; ++c)
        for (size_t i = kHalf; i + kHalf < frames; ++i) {
            const double s = wav.samples[2 * i + size_t(c)] / 32768.0;
            peak = std::max(peak, std::abs(s));
            for (int p = 1; p < 4; ++p) {
                const double t = p / 4.0;
                double v = 0;
                for (int k = -kHalf + 1; k <= kHalf; ++k) {
                    const double x = t - k;
                    v += wav.samples[2 * (i + size_t(k)) + size_t(c)] / 32768.0 * std::sin(pi * x) /
                         (pi * x) * (0.5 + 0.5 * std::cos(pi * x / kHalf));
                }
                peak = std::max(peak, std::abs(v));
            }
        }
    return 20 * std::log10(std::max(peak, 1e-9));
}

size_t fullScaleSamples(const synth::WavData& wav) {
    return size_t(std::count_if(wav.samples.begin(), wav.samples.end(),
                                [](int16_t v) { return v >= 32767 || v <= -32767; }));
}

size_t frameStart(int frame) {
    return size_t(frame - 1) * kFrameSamples;
}

// Where the loud part begins between two samples: the first 2 ms whose energy comes within 6 dB of
// the loudest 2 ms in that stretch.
size_t loudPartStart(const std::vector<float>& x, size_t from, size_t to) {
    const size_t step = kRate / 500;
    to = std::min(to, x.size());
    std::vector<double> energy;
    for (size_t i = from; i + step <= to; i += step) {
        double e = 0;
        for (size_t k = i; k < i + step; ++k) e += double(x[k]) * x[k];
        energy.push_back(e);
    }
    if (energy.empty()) return to;
    const double loudest = *std::max_element(energy.begin(), energy.end());
    size_t w = 0;
    while (energy[w] < loudest / 4) ++w;
    return from + w * step;
}

// The loud part of what starts near `frame`, in ms from the frame's first sample, looking from 20 ms
// before it to 150 ms after.
double onsetMs(const std::vector<float>& x, int frame) {
    const size_t at = frameStart(frame), from = at > kRate / 50 ? at - kRate / 50 : 0;
    return (double(loudPartStart(x, from, at + kRate * 3 / 20)) - double(at)) * 1000.0 / kRate;
}

// K-weighted loudness of the 400 ms from the frame's start (one block, ungated).
double windowLufs(const std::vector<float>& x, int frame) {
    const size_t a = std::min(frameStart(frame), x.size()), b = std::min(a + size_t(kRate * 2 / 5), x.size());
    return synth::integratedLoudness(std::span<const float>(x.data() + a, b - a), kRate);
}

std::vector<int> framesWithSound(const std::vector<json>& trace, const std::string& clip) {
    std::vector<int> frames;
    for (const auto& r : trace)
        if (r.contains("sounds"))
            for (const auto& s : r["sounds"])
                if (s == clip) frames.push_back(r["frame"].get<int>());
    return frames;
}

const std::vector<std::string> kStrikes = {"se06", "se07", "se16"};

// The whole mix and the music alone, of the same run; the effects are what the music leaves.
struct MixAndMusic {
    Recording mix, music;
    std::vector<float> effects, tunes;
};

void recordBoth(TempFolder& dir, const std::vector<std::string>& run, int frames, MixAndMusic& out) {
    out.mix = record(dir, "mix", run, frames, "");
    ASSERT_EQ(out.mix.result.exitCode, 0) << out.mix.result.output;
    out.music = record(dir, "music", run, frames, R"({"SeVolume": 0})");
    ASSERT_EQ(out.music.result.exitCode, 0) << out.music.result.output;
    // One frame's samples per frame, and the same run both times.
    ASSERT_EQ(out.mix.wav.channels, 2);
    ASSERT_EQ(out.mix.wav.sampleRate, kRate);
    ASSERT_EQ(out.mix.wav.samples.size(), size_t(frames) * kFrameSamples * 2);
    ASSERT_EQ(out.music.wav.samples.size(), out.mix.wav.samples.size());
    ASSERT_EQ(out.mix.trace.size(), size_t(frames));
    ASSERT_EQ(out.music.trace.size(), size_t(frames));
    for (size_t i = 0; i < out.mix.trace.size(); ++i)
        ASSERT_EQ(out.mix.trace[i].value("sounds", json()), out.music.trace[i].value("sounds", json()))
            << "frame " << i + 1;
    out.tunes = mono(out.music.wav);
    out.effects = mono(out.mix.wav);
    for (size_t i = 0; i < out.effects.size(); ++i) out.effects[i] -= out.tunes[i];

    const double peak = truePeakDb(out.mix.wav);
    const size_t clipped = fullScaleSamples(out.mix.wav);
    std::printf("mix: true peak %.2f dBFS, %zu samples at full scale\n", peak, clipped);
    EXPECT_EQ(clipped, 0u);
    EXPECT_LE(peak, -1.0);
}

struct OverMusic {
    const char* clip;
    double lu;
};

int expectOverMusic(const MixAndMusic& m, std::initializer_list<OverMusic> rules) {
    int checked = 0;
    for (const OverMusic& rule : rules)
        for (int f : framesWithSound(m.mix.trace, rule.clip)) {
            const double over = windowLufs(m.effects, f) - windowLufs(m.tunes, f);
            std::printf("  frame %4d %-6s over the music %+5.1f LU\n", f, rule.clip, over);
            EXPECT_GE(over, rule.lu) << rule.clip << " at frame " << f;
            ++checked;
        }
    return checked;
}

TEST(RoundMix, ARecordedRoundNeverClipsHitsLandOnTheirFramesAndEffectsStandOverTheMusic) {
    TempFolder dir;
    MixAndMusic m;
    recordBoth(
        dir,
        {"--scene", "game_main", "--seed", "3", "--bot", "reaction=300,miss=0.3,offer=decline,then=stay"},
        700, m);
    if (HasFatalFailure()) return;

    // Every strike's landing, guard and crack: the loud part starts on its frame.
    std::map<int, std::string> hits;
    for (const auto& r : m.mix.trace)
        if (r.contains("strike")) hits[r["frame"].get<int>()] = "strike " + r["strike"].get<std::string>();
    for (const char* clip : {"guard", "se08"})
        for (int f : framesWithSound(m.mix.trace, clip)) hits.emplace(f, clip);
    ASSERT_GE(hits.size(), 4u) << "the bot's round has strikes to check";
    for (const auto& [frame, what] : hits) {
        const double at = onsetMs(m.effects, frame);
        std::printf("  frame %4d %-16s onset %+6.1f ms\n", frame, what.c_str(), at);
        EXPECT_LE(std::abs(at), 15.0) << what << " at frame " << frame;
    }

    // The strike sound starts with the blow (a frame before it lands); its own loud part, which the
    // guard or crack sounding at the same moment would hide in the mix, starts on the landing frame.
    std::map<std::string, size_t> loudAt;
    for (const std::string& clip : kStrikes) {
        const synth::WavData wav =
            synth::readWav(std::string(TAMAGO_RESOURCES_DIR) + "/audio/" + clip + ".wav");
        std::vector<float> x(wav.samples.size());
        for (size_t i = 0; i < x.size(); ++i) x[i] = wav.samples[i] / 32767.0f;
        loudAt[clip] = loudPartStart(x, 0, x.size());
    }
    int strikes = 0;
    for (const auto& r : m.mix.trace) {
        if (!r.contains("strike")) continue;
        const int landing = r["frame"].get<int>();
        int played = -1;
        std::string clip;
        for (const std::string& c : kStrikes)
            for (int f : framesWithSound(m.mix.trace, c))
                if (f <= landing && f > played) played = f, clip = c;
        ASSERT_GE(played, landing - 30) << "a strike sound before the strike landing at frame " << landing;
        const double offMs =
            (double(frameStart(played) + loudAt[clip]) - double(frameStart(landing))) * 1000.0 / kRate;
        std::printf("  frame %4d %s played at %d, loud part %+6.1f ms from the landing\n", landing,
                    clip.c_str(), played, offMs);
        EXPECT_LE(std::abs(offMs), 15.0) << clip << " for the strike landing at frame " << landing;
        ++strikes;
    }
    EXPECT_GE(strikes, 4);

    // Effects over the music in the same 400 ms.
    const int checked = expectOverMusic(m, {{"se06", 4},
                                            {"se07", 4},
                                            {"se16", 4},
                                            {"guard", 4},
                                            {"se08", 4},
                                            {"se14", 4},
                                            {"se11", 4},
                                            {"se12", 4},
                                            {"se04", 4},
                                            {"se05", 4},
                                            {"se15", 4}});
    EXPECT_GE(checked, 6);
}

TEST(RoundMix, TheTitlesStartClickStandsOverTheTitleMusic) {
    TempFolder dir;
    std::ofstream(dir.str("start.txt")) << "at 300 tap 270 680\n";  // the start button once the logo has gone
    MixAndMusic m;
    recordBoth(dir, {"--seed", "3", "--input", dir.str("start.txt")}, 330, m);
    if (HasFatalFailure()) return;
    ASSERT_EQ(framesWithSound(m.mix.trace, "se01"), std::vector<int>{301});
    EXPECT_EQ(expectOverMusic(m, {{"se01", 2}}), 1);

    // The click starts on the first sample of its frame: the first sample of the recording where the
    // click is heard is the first audible sample of the clip, counted from frame 301's first sample.
    const synth::WavData clip = synth::readWav(std::string(TAMAGO_RESOURCES_DIR) + "/audio/se01.wav");
    const float trim = std::pow(10.0f, MasterLimiter::kHeadroomDb / 20);  // the limiter is idle here
    const float audible = 0.002f;
    size_t inClip = 0;
    while (inClip < clip.samples.size() && std::abs(clip.samples[inClip] / 32768.0f) * trim < audible)
        ++inClip;
    const size_t from = frameStart(300);
    size_t inMix = from;
    while (inMix < m.effects.size() && std::abs(m.effects[inMix]) < audible) ++inMix;
    EXPECT_EQ(inMix, frameStart(301) + inClip)
        << "the click is off by " << double(inMix) - double(frameStart(301) + inClip) << " samples";
}

}  // namespace
}  // namespace tamago::e2e
