// The round's sound as the mixer plays it, recorded headless with --audio-out: a seeded bot round,
// and the title with its start click. Each is recorded twice from the same seed and input: the whole
// mix, and the music alone (effects slider at 0), so the effects are the difference and each can be set
// against the music in the same 400 ms. Checks the mix never reaches full scale and keeps its true peak
// under -1 dBFS, the loud part of every traced strike, guard and crack starts on its frame, effects
// stand over the music, and every tune and effect the trace names is the one heard (by correlation with
// its shipped file, the tunes decoded by the Vorbis tools).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "engine/audio/AudioClip.h"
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

// ------------------------------------------------------------------ sounds found by their waveforms

bool isTune(const std::string& clip) {
    return clip.rfind("bgm", 0) == 0;
}

// A shipped sound as mono floats: an effect's WAV as it is, a tune's Ogg Vorbis as the Vorbis tools
// decode it (an independent reading of the file the mixer streams).
class ShippedSounds {
  public:
    explicit ShippedSounds(TempFolder& dir) : dir_(dir) {}
    const std::vector<float>& operator[](const std::string& clip) {
        auto it = sounds_.find(clip);
        if (it != sounds_.end()) return it->second;
        const std::string base = std::string(TAMAGO_RESOURCES_DIR) + "/audio/" + clip;
        std::string wav = base + ".wav";
        if (isTune(clip)) {
            wav = dir_.str(clip + "-decoded.wav");
            const std::string cmd = "oggdec --quiet -o " + shellQuote(wav) + " " + shellQuote(base + ".ogg");
            EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        }
        const synth::WavData data = synth::readWav(wav);
        std::vector<float> x(data.samples.size() / size_t(data.channels));
        for (size_t i = 0; i < x.size(); ++i) {
            double sum = 0;
            for (int c = 0; c < data.channels; ++c)
                sum += data.samples[i * size_t(data.channels) + size_t(c)];
            x[i] = float(sum / data.channels / 32767.0);
        }
        return sounds_[clip] = std::move(x);
    }

  private:
    TempFolder& dir_;
    std::map<std::string, std::vector<float>> sounds_;
};

// How well x[at, at + n) matches ref from refAt on: the normalised correlation (1 for the same
// waveform at any level, near 0 for an unrelated one), the best over shifts of up to maxLag samples.
// A looping ref is read round its end; past the end of a one-shot it is silence.
double match(const std::vector<float>& x, size_t at, size_t n, const std::vector<float>& ref, size_t refAt,
             int maxLag, bool loop) {
    if (ref.empty() || at + n > x.size()) return 0;
    const long len = long(ref.size());
    double xx = 0;
    for (size_t i = at; i < at + n; ++i) xx += double(x[i]) * x[i];
    double best = 0;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double xy = 0, yy = 0;
        for (size_t i = 0; i < n; ++i) {
            long k = long(refAt) + long(i) + lag;
            if (loop)
                k = ((k % len) + len) % len;
            else if (k < 0 || k >= len)
                continue;
            const double y = ref[size_t(k)];
            xy += x[at + i] * y;
            yy += y * y;
        }
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

// Every tune the trace says is playing is the one heard: every half second of a stretch of one tune
// (at a gain that can be heard), the music matches that tune's decoded file at the place the trace
// says it has reached, at least `least` closely, and `tunes` are all heard so.
void expectTracedTunesHeard(const std::vector<json>& trace, const std::vector<float>& music,
                            ShippedSounds& sounds, const std::set<std::string>& tunes, double least = 0.9) {
    constexpr size_t kWindow = 8192;
    constexpr int kFramesPerWindow = int(kWindow / kFrameSamples) + 1;
    std::map<std::string, int> heard;
    std::map<std::string, double> lowest;
    std::string tune;
    int started = 0;
    for (size_t i = 0; i + kFramesPerWindow < trace.size(); ++i) {
        const json& r = trace[i];
        const int frame = r["frame"].get<int>();
        for (const auto& s : r.value("sounds", json::array()))
            if (isTune(s.get<std::string>())) tune = s.get<std::string>(), started = frame;
        const std::string traced = r.value("music", "none");
        if (traced == "none" || (frame - started) % 30 != 15) continue;
        EXPECT_EQ(traced, tune) << "frame " << frame << ": the trace names the tune last started";
        // The whole window within the stretch: the same tune, not started again, heard all through.
        bool steady = r.value("musicGain", 0.0) > 0.05;
        for (int k = 1; k <= kFramesPerWindow && steady; ++k) {
            const json& later = trace[i + size_t(k)];
            steady = later.value("music", "none") == traced && later.value("musicGain", 0.0) > 0.05;
            for (const auto& s : later.value("sounds", json::array())) steady = steady && !isTune(s);
        }
        if (!steady) continue;
        // Where the tune is as the frame's sound begins, as the trace says (a tune that comes back goes
        // on where it was left).
        const size_t into = size_t(std::llround(r.value("musicAt", 0.0) * kRate));
        const double m = match(music, frameStart(frame), kWindow, sounds[traced], into, 64, true);
        EXPECT_GE(m, least) << "frame " << frame << ": the music is not " << traced << " where it should be";
        ++heard[traced];
        lowest[traced] = std::min(lowest.count(traced) ? lowest[traced] : 1.0, m);
    }
    for (const auto& [name, windows] : heard)
        std::printf("  %s heard in %d half seconds, matching its file at least %.3f\n", name.c_str(), windows,
                    lowest[name]);
    for (const std::string& t : tunes) EXPECT_GE(heard[t], 3) << t << " is heard";
}

// Every effect the trace says started is heard as its own waveform from its frame's first sample: it
// matches its shipped file at least `least` closely (the effects of the same moment share the
// recording), and better by `margin` than any other effect of the run that was not sounding then.
void expectTracedEffectsHeard(const std::vector<json>& trace, const std::vector<float>& effects,
                              ShippedSounds& sounds, double least = 0.3, double margin = 0.2) {
    struct Start {
        int frame;
        std::string clip;
    };
    std::vector<Start> starts;
    std::set<std::string> clips;
    for (const auto& r : trace)
        for (const auto& s : r.value("sounds", json::array()))
            if (!isTune(s.get<std::string>())) {
                starts.push_back({r["frame"].get<int>(), s.get<std::string>()});
                clips.insert(s.get<std::string>());
            }
    ASSERT_FALSE(starts.empty()) << "the run plays effects";
    for (const Start& e : starts) {
        const size_t at = frameStart(e.frame);
        const size_t n = std::min(sounds[e.clip].size(), size_t(kRate / 5));
        if (at + n > effects.size()) continue;
        const double own = match(effects, at, n, sounds[e.clip], 0, 16, false);
        double other = 0;
        std::string otherClip;
        for (const std::string& c : clips) {
            bool sounding = false;
            for (const Start& o : starts)
                sounding = sounding || (o.clip == c && frameStart(o.frame) < at + n &&
                                        frameStart(o.frame) + sounds[c].size() > at);
            if (sounding) continue;
            const double m = match(effects, at, n, sounds[c], 0, 16, false);
            if (m > other) other = m, otherClip = c;
        }
        std::printf("  frame %4d %-6s matches its file %.2f (the best other, %s, %.2f)\n", e.frame,
                    e.clip.c_str(), own, otherClip.c_str(), other);
        EXPECT_GE(own, least) << e.clip << " at frame " << e.frame;
        EXPECT_GE(own, other + margin) << e.clip << " at frame " << e.frame << " sounds like " << otherClip;
    }
}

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

// Mood changes cross on the beat: the next tune starts with the frame whose sound begins nearest the
// playing tune's next bar line (its tempo from its file), at most a bar after the mood changed, and the
// two cross: the old tune plays at its level up to the bar line, and in the middle of the crossing both
// are heard at once (the music matches each tune's file where each is, and the two together account for
// it); the new one is at its level within 0.6 s (the fades step with the round's time).
void expectTuneChangesOnTheBar(const std::vector<json>& trace, const std::vector<float>& music,
                               ShippedSounds& sounds, int changes) {
    constexpr int kCrossFrames = 18, kFrom = 4;  // the middle of the crossing:
    constexpr size_t kWindow = size_t(kCrossFrames - 2 * kFrom) * kFrameSamples;  // frames 4 to 14
    int seen = 0, moodAt = 0;
    for (size_t i = 8; i + 2 * kCrossFrames < trace.size(); ++i) {
        const json &before = trace[i - 1], &r = trace[i];
        const int frame = r["frame"].get<int>();
        if (r.contains("moodChange")) moodAt = frame;
        const std::string old = before.value("music", "none"), next = r.value("music", "none");
        bool started = false;
        for (const auto& c : r.value("sounds", json::array()))
            started = started || isTune(c.get<std::string>());
        if (!started || old == "none" || old == next) continue;
        std::string error;
        const auto clip =
            probeClipFile(std::string(TAMAGO_RESOURCES_DIR) + "/audio/" + old + ".ogg", old, error);
        ASSERT_TRUE(clip) << error;
        ASSERT_GT(clip->tempo, 0) << old << " names its tempo";
        const double bar = 240 / clip->tempo, at = before.value("musicAt", 0.0) + 1.0 / 60;
        const double off = std::min(std::fmod(at, bar), bar - std::fmod(at, bar));
        std::printf("  frame %4d %s after %s: %.1f ms from its bar line, %d frames after the mood\n", frame,
                    next.c_str(), old.c_str(), off * 1000, frame - moodAt);
        EXPECT_LE(off, 0.5 / 60 + 1e-6) << "frame " << frame;
        EXPECT_LE(frame - moodAt, int(std::ceil(bar * 60)) + 1) << "frame " << frame;
        for (size_t k = i - 8; k < i; ++k)
            EXPECT_EQ(trace[k].value("musicGain", 0.0), 1.0) << "frame " << frame << ": no dip before";
        EXPECT_GE(trace[i + 2 * kCrossFrames].value("musicGain", 0.0), 0.99) << "frame " << frame;

        const size_t from = frameStart(frame + kFrom);
        const size_t oldAt = size_t(std::llround((at + kFrom / 60.0) * kRate));
        const size_t nextAt = size_t(std::llround((r.value("musicAt", 0.0) + kFrom / 60.0) * kRate));
        const double mOld = match(music, from, kWindow, sounds[old], oldAt, 64, true);
        const double mNext = match(music, from, kWindow, sounds[next], nextAt, 64, true);
        std::printf("    over the crossing: %s matches %.2f, %s %.2f\n", old.c_str(), mOld, next.c_str(),
                    mNext);
        EXPECT_GE(mOld, 0.4) << "frame " << frame << ": " << old << " is heard going out";
        EXPECT_GE(mNext, 0.4) << "frame " << frame << ": " << next << " is heard coming in";
        EXPECT_GE(mOld * mOld + mNext * mNext, 0.8) << "frame " << frame << ": the two tunes are the music";
        ++seen;
    }
    EXPECT_EQ(seen, changes);
}

// A mix for a phone: the round at -16 LUFS integrated (within 1 LU), and in the first 150 ms after a
// landing the crack 3 LU and the guard's clang 2 LU over the strike sound it sounds with (each read from
// its file where it is at the landing: the strike began a frame or more before).
void expectPhoneLevels(const MixAndMusic& m, ShippedSounds& sounds) {
    std::vector<float> stereo(m.mix.wav.samples.size());
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = m.mix.wav.samples[i] / 32768.0f;
    const double integrated = synth::integratedLoudness(stereo, kRate, 2);
    std::printf("  the round: %.1f LUFS integrated\n", integrated);
    EXPECT_NEAR(integrated, -16.0, 1.0);

    const size_t n = kRate * 3 / 20;
    auto at150 = [&](const std::string& clip, size_t from) {
        return synth::stretchLoudness(sounds[clip], kRate, from, n);
    };
    const std::map<std::string, double> least = {{"se08", 3.0}, {"guard", 2.0}};
    std::set<std::string> pairs;
    for (const auto& r : m.mix.trace) {
        if (!r.contains("strike")) continue;
        const int landing = r["frame"].get<int>();
        int played = -1;
        std::string strike;
        for (const std::string& c : kStrikes)
            for (int f : framesWithSound(m.mix.trace, c))
                if (f <= landing && f > played) played = f, strike = c;
        if (played < 0) continue;
        for (const auto& cue : r.value("sounds", json::array())) {
            auto rule = least.find(cue.get<std::string>());
            if (rule == least.end()) continue;
            const double over =
                at150(rule->first, 0) - at150(strike, size_t(landing - played) * kFrameSamples);
            if (pairs.insert(rule->first + " " + strike).second)
                std::printf("  %-6s over %s in the first 150 ms: %+.1f LU\n", rule->first.c_str(),
                            strike.c_str(), over);
            EXPECT_GE(over, rule->second) << rule->first << " over " << strike << " at frame " << landing;
        }
    }
    EXPECT_TRUE(pairs.count("se08 se07") && pairs.count("guard se06") && pairs.count("guard se16"))
        << "the round has cracks and guards in the calm, super and charged moods";
}

TEST(RoundMix, ARecordedRoundNeverClipsHitsLandOnTheirFramesAndEveryTuneAndEffectIsHeard) {
    TempFolder dir;
    MixAndMusic m;
    recordBoth(dir,
               // A small screen draws quickly; the sound is the same at any size.
               {"--scene", "game_main", "--seed", "3", "--size", "180x320", "--bot",
                "reaction=220,miss=0.1,offer=decline,then=stay"},
               1850, m);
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

    ShippedSounds sounds(dir);
    expectPhoneLevels(m, sounds);
    // The round's tune, the super mood's from the bar line after frame 410, the round's again after 1728.
    expectTracedTunesHeard(m.music.trace, m.tunes, sounds, {"bgm02", "bgm04"});
    expectTuneChangesOnTheBar(m.music.trace, m.tunes, sounds, 2);
    // The round's tune comes back after the super mood where it was left, not at its first bar (and
    // the recording, matched where the trace says, has it there).
    const std::vector<int> starts = framesWithSound(m.music.trace, "bgm02");
    ASSERT_EQ(starts.size(), 2u);
    const int superFrom = framesWithSound(m.music.trace, "bgm04").front();
    EXPECT_NEAR(m.music.trace[size_t(starts[1] - 1)].value("musicAt", 0.0),
                m.music.trace[size_t(superFrom - 2)].value("musicAt", 0.0) + 1.0 / 60, 1e-3);
    EXPECT_GT(m.music.trace[size_t(starts[1] - 1)].value("musicAt", 0.0), 5.0);
    expectTracedEffectsHeard(m.mix.trace, m.effects, sounds);
}

TEST(RoundMix, TheTitlesStartClickStandsOverTheTitleMusic) {
    TempFolder dir;
    std::ofstream(dir.str("start.txt")) << "at 300 tap 270 680\n";  // the start button once the logo has gone
    MixAndMusic m;
    recordBoth(dir, {"--seed", "3", "--input", dir.str("start.txt")}, 330, m);
    if (HasFatalFailure()) return;
    ASSERT_EQ(framesWithSound(m.mix.trace, "se01"), std::vector<int>{301});
    EXPECT_EQ(expectOverMusic(m, {{"se01", 2}}), 1);
    ShippedSounds sounds(dir);
    expectTracedTunesHeard(m.music.trace, m.tunes, sounds, {"bgm01"});
    expectTracedEffectsHeard(m.mix.trace, m.effects, sounds);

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

// Back from the background the title's tune goes on where it was held, fading in over a quarter of a
// second: the trace's gain climbs from near silence over at least 150 ms, and so does the sound.
// (Recorded small: the sound is the same at any size.)
TEST(RoundMix, BackFromTheBackgroundTheMusicFadesIn) {
    TempFolder dir;
    std::ofstream(dir.str("away.txt")) << "at 250 background\nat 280 foreground\n";
    const Recording r =
        record(dir, "away", {"--seed", "3", "--size", "180x320", "--input", dir.str("away.txt")}, 320, "");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
    ASSERT_EQ(r.trace.size(), 320u);
    ASSERT_EQ(r.trace[248].value("music", ""), "bgm01");
    ASSERT_EQ(r.trace[248].value("musicGain", 0.0), 1.0);
    std::vector<double> gain;
    for (int f = 280; f <= 300; ++f) gain.push_back(r.trace[size_t(f - 1)].value("musicGain", 0.0));
    EXPECT_LT(gain.front(), 0.1) << "the first frame back";
    for (size_t i = 1; i < gain.size(); ++i) EXPECT_GE(gain[i], gain[i - 1]) << "frame " << 280 + i;
    EXPECT_LT(gain[8], 0.95) << "still fading 150 ms on";
    EXPECT_EQ(gain.back(), 1.0);

    // The tune was held where it was: the sound back from frame 280 on is the sound from frame 250 on of
    // the same run without the background, at the fading gain.
    const Recording ref = record(dir, "stay", {"--seed", "3", "--size", "180x320"}, 320, "");
    ASSERT_EQ(ref.result.exitCode, 0) << ref.result.output;
    const std::vector<float> away = mono(r.wav), stay = mono(ref.wav);
    auto ratio = [&](int back, int frames) {
        double a = 0, b = 0;
        for (size_t i = frameStart(back); i < frameStart(back + frames); ++i) {
            const size_t j = i - frameStart(280) + frameStart(250);
            a += double(away[i]) * away[i];
            b += double(stay[j]) * stay[j];
        }
        return b > 0 ? std::sqrt(a / b) : -1.0;
    };
    EXPECT_LT(ratio(280, 3), 0.3) << "the first 50 ms back";
    EXPECT_LT(ratio(286, 3), 0.7) << "100 ms on";
    EXPECT_NEAR(ratio(298, 12), 1.0, 0.05) << "the tune at its level again";
}

}  // namespace
}  // namespace tamago::e2e
