// Voice synthesis and mixing for the score renderer.
#include "tools/synth/src/Render.h"

#include "tools/synth/src/Loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tamago::synth {
namespace {

// Turns a parsed score into samples at the asked rate. render works out the length from the notes,
// has renderNote add each one to a dry mix and an echo send, then runs the echo and the DC blocker
// over that buffer before cutting it to length or folding it into a loop. Only then is the level
// set, to a loudness target or a peak. Folding must follow the echo, so that tails running past a
// loop's end land on its beginning.
constexpr double kPi = 3.14159265358979323846;
constexpr double kMinAttack = 0.0005;  // keep note starts and ends free of clicks
constexpr double kMinRelease = 0.002;
constexpr double kMaxSeconds = 600.0;

// Used for both the note's length and its envelope, so the two agree on when a note is silent.
double releaseOf(const Instrument& in) {
    return std::max(in.release, kMinRelease);
}

// Softens the jump of a hard-edged wave at phase 0 (PolyBLEP), so high notes alias less.
double blep(double t, double dt) {
    // Just after the jump the correction runs from -1 up to 0 over one sample step, and just
    // before it from 0 up to 1. Added to a rise from -1 to 1, both sides meet at 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Gives the level t seconds into a note whose key is let go at gate. held describes the part
// before release, and the release scales whatever level held had reached.
double envelope(const Instrument& in, double t, double gate) {
    auto held = [&](double u) {
        double a = std::max(in.attack, kMinAttack);
        if (u < a) return u / a;
        if (in.decay <= 0) return in.sustain;
        // After decay seconds e^-5, about 0.7 %, of the way down to sustain is left.
        return in.sustain + (1.0 - in.sustain) * std::exp(-5.0 * (u - a) / in.decay);
    };
    if (t < gate) return held(t);
    double u = (t - gate) / releaseOf(in);
    if (u >= 1.0) return 0.0;
    // Starting from held(gate) avoids a jump when a note is released during its attack or decay.
    // The straight factor brings the level to exactly 0 at u = 1, which the exponential alone
    // would not; halfway the level is about 11 % of where it began.
    return held(gate) * (1.0 - u) * std::exp(-3.0 * u);
}

// State-variable filter whose two integrator states persist between samples, so cutoff can change
// on each call without resetting it. One instance belongs to one signal.
struct Svf {
    double ic1 = 0, ic2 = 0;
    double process(double x, double cutoff, double q, FilterMode mode, int rate) {
        // The tangent grows without bound towards half the sample rate, so cutoff is held between
        // 10 Hz and 0.45 of the rate.
        double g = std::tan(kPi * std::clamp(cutoff, 10.0, rate * 0.45) / rate);
        double k = 1.0 / std::max(q, 0.05);
        double a1 = 1.0 / (1.0 + g * (g + k));
        double v3 = x - ic2;
        double v1 = a1 * ic1 + g * a1 * v3;
        double v2 = ic2 + g * v1;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (mode) {
            case FilterMode::LowPass:
                return v2;
            case FilterMode::BandPass:
                // The band-pass output peaks at a gain of q, which formants divides out.
                return v1;
            case FilterMode::HighPass:
                return x - k * v1 - v2;
            case FilterMode::None:
                break;
        }
        return x;
    }
};

// Three resonances in parallel, each a band-pass of unit gain at its centre; the upper ones weaker and
// wider, as in a voice.
double formants(Svf (&tract)[3], double x, const std::array<double, 3>& hz, double width, int rate) {
    static constexpr double kGain[3] = {1.0, 0.63, 0.4};
    static constexpr double kBandwidth[3] = {90.0, 130.0, 190.0};  // Hz
    double y = 0.0;
    for (int f = 0; f < 3; ++f) {
        // Q is centre frequency over bandwidth: 720 Hz with 90 Hz at width 1 gives 8. A larger
        // width lowers it and broadens the resonance.
        const double q = hz[size_t(f)] / (kBandwidth[f] * std::max(width, 0.05));
        y += kGain[f] * tract[f].process(x, hz[size_t(f)], q, FilterMode::BandPass, rate) / q;
    }
    return y;
}

// The share of the remaining distance a smoother covers per sample: 20 Hz at 48 kHz gives about
// 0.0026.
double onePoleCoefficient(double hz, int rate) {
    return 1.0 - std::exp(-2.0 * kPi * hz / rate);
}

// Must match the length renderNote computes, or render would size its buffers too short and cut
// the note's release.
double noteEndSeconds(const Score& score, const Note& n) {
    const Instrument& in = score.patches[n.patch];
    return (n.start + n.length * in.gate) * score.secondsPerBeat() + releaseOf(in);
}

// Adds to dry and send without clearing them, so notes overlap freely. Both buffers must be the
// same size, as the loop checks only dry.
void renderNote(const Score& score, const Note& n, int rate, std::vector<double>& dry,
                std::vector<double>& send) {
    const Instrument& in = score.patches[n.patch];
    const double spb = score.secondsPerBeat();
    const double gate = n.length * in.gate * spb;
    const double total = gate + releaseOf(in);
    const auto first = static_cast<size_t>(std::llround(n.start * spb * rate));
    const auto count = static_cast<size_t>(std::ceil(total * rate));
    // The slide in semitones, 12 for a doubling of frequency. Both frequencies must be above zero.
    const double slide = std::log2(n.freqEnd / n.freq) * 12.0;
    const double lpA = in.lowPass > 0 ? onePoleCoefficient(in.lowPass, rate) : 0.0;
    const double hpA = in.highPass > 0 ? onePoleCoefficient(in.highPass, rate) : 0.0;
    const double cutStart = n.cutoff > 0 ? n.cutoff : in.cutoff;
    // A note's own cutoff shifts the whole sweep and keeps its ratio: an instrument going from
    // 2000 to 500 Hz with a note cutoff of 1000 ends at 250.
    const double cutEnd = (in.cutoffEnd > 0 ? in.cutoffEnd : in.cutoff) * cutStart / in.cutoff;
    const FormantPath* vowel = in.formant >= 0 && in.formant < int(score.formants.size())
                                   ? &score.formants[size_t(in.formant)]
                                   : nullptr;

    // The generator is seeded from the note alone, so the same score renders the same samples each
    // time. Unsigned arithmetic wraps by definition.
    uint32_t rng = n.seed * 2654435761u + 12345u;
    auto random = [&] {
        rng = rng * 1664525u + 1013904223u;
        // The top 24 bits give a value from -1 up to just under 1.
        return static_cast<double>(rng >> 8) / 8388608.0 - 1.0;
    };
    // The order of these draws matters: noise, then the phase if it is random, then jitter. Adding
    // or moving one changes how existing scores sound.
    double noise = random(), lp = 0.0, hpState = 0.0;
    double phase = in.randomPhase > 0 ? 0.5 * (random() + 1.0) : 0.0;
    Svf svf;
    Svf tract[3];
    // The wander of `jitter`: a new random target every 40 ms, approached along a straight line.
    const size_t jitterStep = std::max<size_t>(1, size_t(0.04 * rate));
    double jitterFrom = 0.0, jitterTo = in.jitter * random();
    for (size_t i = 0; i < count && first + i < dry.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The slide is even in semitones and complete at the gate; the release stays on the end
        // pitch.
        double semis = slide * std::min(gate > 0 ? t / gate : 1.0, 1.0);
        // The starting offset shrinks to 1/e after pitchTime: 12 semitones become about 4.4.
        if (in.pitch != 0) semis += in.pitch * std::exp(-t / std::max(in.pitchTime, 1e-4));
        if (in.vibrato > 0 && t > in.vibratoDelay) {
            double fadeIn = std::min((t - in.vibratoDelay) / 0.15, 1.0);
            semis += in.vibrato * fadeIn * std::sin(2 * kPi * in.vibratoRate * t);
        }
        if (in.jitter > 0) {
            // The old target becomes the new starting point, so the pitch offset has no steps.
            if (i % jitterStep == 0) jitterFrom = jitterTo, jitterTo = in.jitter * random();
            const double u = double(i % jitterStep) / double(jitterStep);
            semis += jitterFrom + u * (jitterTo - jitterFrom);
        }
        // Kept below half the sample rate, which also means the phase moves less than half a cycle
        // per sample.
        const double freq = std::min(n.freq * std::exp2(semis / 12.0), rate * 0.49);
        const double dt = freq / rate;

        double x = 0.0;
        switch (in.wave) {
            case Wave::Sine:
                x = std::sin(2 * kPi * phase);
                break;
            case Wave::Square: {
                double duty = std::clamp(in.duty, 0.01, 0.99);
                x = phase < duty ? 1.0 : -1.0;
                x += blep(phase, dt);
                // The falling edge lies at duty, so the phase is shifted to bring that point to 0
                // and the correction is subtracted instead of added.
                x -= blep(std::fmod(phase + 1.0 - duty, 1.0), dt);
                break;
            }
            case Wave::Triangle:
                // A triangle has no jump, only corners, and gets no blep.
                x = 4.0 * std::abs(phase - 0.5) - 1.0;
                break;
            case Wave::Saw:
                x = 2.0 * phase - 1.0 - blep(phase, dt);
                break;
            case Wave::Noise:
                x = noise;
                break;
        }
        phase += dt;
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            // Noise holds one random value per cycle, so the note's frequency sets how fast it
            // changes and how bright it sounds.
            if (in.wave == Wave::Noise) noise = random();
        }

        if (in.filter != FilterMode::None) {
            double u = total > 0 ? std::min(t / total, 1.0) : 0.0;
            // The cutoff moves by equal ratios over the whole note, release included: from 2000 to
            // 500 Hz it is at 1000 halfway.
            double cutoff = cutStart * std::pow(cutEnd / cutStart, u);
            x = svf.process(x, cutoff, in.resonance, in.filter, rate);
        }
        if (vowel) x = formants(tract, x, vowel->at(t), in.formantWidth, rate);
        if (lpA > 0) x = lp += lpA * (x - lp);
        if (hpA > 0) {
            // Tracks the part below the corner frequency, then subtracts it to leave the highs.
            hpState += hpA * (x - hpState);
            x -= hpState;
        }
        const double y = x * envelope(in, t, gate) * in.volume * n.volume;
        dry[first + i] += y;
        // The send is taken after envelope and volume, so echoes follow the note's level.
        if (in.echo > 0) send[first + i] += y * in.echo;
    }
}

// Adds only the delayed signal, as mix already holds the dry notes. The first repeat has the level
// of the send, before any low-pass, and later ones shrink by echoFeedback.
void addEcho(const Score& score, int rate, const std::vector<double>& send, std::vector<double>& mix) {
    const auto delay =
        static_cast<size_t>(std::llround(score.echoDelayBeats * score.secondsPerBeat() * rate));
    if (delay == 0) return;
    const double a = score.echoLowPass > 0 ? onePoleCoefficient(score.echoLowPass, rate) : 1.0;
    std::vector<double> line(mix.size(), 0.0);
    double lp = 0.0;
    for (size_t i = 0; i < mix.size(); ++i) {
        double wet = 0.0;
        // The low-pass sits inside the feedback path, so each repeat is duller than the last. With
        // a = 1 it passes the line unchanged.
        if (i >= delay) wet = lp += a * (line[i - delay] - lp);
        line[i] = send[i] + score.echoFeedback * wet;
        mix[i] += wet;
    }
}

// Pulse waves carry a DC offset that would otherwise drift through the mix; block it below 20 Hz.
void removeDc(int rate, std::vector<double>& mix) {
    const double a = onePoleCoefficient(20.0, rate);
    double low = 0.0;
    for (double& v : mix) {
        low += a * (v - low);
        v -= low;
    }
}

double peakOf(const std::vector<double>& x) {
    double peak = 0.0;
    for (double v : x) peak = std::max(peak, std::abs(v));
    return peak;
}

double loudnessOf(const std::vector<double>& x, int rate) {
    const std::vector<float> f(x.begin(), x.end());
    return integratedLoudness(f, rate);
}

// Gain to the target loudness; where that would push a peak over the ceiling, the limiter holds it, and
// since limiting costs a little loudness the gain is measured again a few times.
// Returns how far over the ceiling the loudest peak would have gone without the limiter, in dB. The
// limiter may take at most kMaxLimitDb off a peak: a sound that would need more comes out quieter than
// its target (the report shows it), since squashing it further would flatten its attack.
constexpr double kMaxLimitDb = 6.0;
// Changes x in place. A silent signal is left alone and returns 0.
double normaliseLoudness(std::vector<double>& x, int rate, double lufs, double ceiling, bool loop) {
    const double original = peakOf(x);
    // The cap is on the gain of all rounds together: a peak of 0.5 under a ceiling of 0.9 may be
    // raised about 3.59 times, to nearly twice the ceiling.
    const double most = ceiling / original * std::pow(10.0, kMaxLimitDb / 20.0);
    double total = 1.0;
    for (int round = 0; round < 6; ++round) {
        const double now = loudnessOf(x, rate);
        if (now <= kSilenceLufs) return 0.0;
        // The first round always applies its gain and checks the peaks, even when the loudness is
        // already right.
        if (round > 0 && std::abs(lufs - now) < 0.05) break;
        const double gain = std::min(std::pow(10.0, (lufs - now) / 20.0), most / total);
        if (round > 0 && gain < 1.0005 && gain > 0.9995) break;
        total *= gain;
        for (double& v : x) v *= gain;
        // Aiming a little under the ceiling leaves room for rounding in the limiter's average.
        if (peakOf(x) > ceiling) limitPeaks(x, rate, ceiling * 0.999, loop);
    }
    // The last correction may have nudged a peak up again: the ceiling is never crossed.
    if (const double peak = peakOf(x); peak > ceiling)
        for (double& v : x) v *= ceiling / peak;
    // Works from the gain asked for, not from the final peak, which the limiter has already
    // lowered.
    return std::max(0.0, 20.0 * std::log10(total * original / ceiling));
}

}  // namespace

// limitedDb may be null. When given, it is set to 0 unless a loudness target is used.
std::vector<float> render(const Score& score, int rate, double* limitedDb) {
    const double spb = score.secondsPerBeat();
    double end = 0.0;
    bool sends = false;
    for (const Note& n : score.notes) {
        end = std::max(end, noteEndSeconds(score, n));
        sends = sends || score.patches[n.patch].echo > 0;
    }
    const bool echo = sends && score.echoDelayBeats > 0;
    if (echo) {
        // Long enough for the repeats to fall 60 dB.
        double repeats =
            score.echoFeedback > 0 ? std::ceil(std::log(1e-3) / std::log(score.echoFeedback)) : 1;
        // With a feedback of 0.5 the level falls 60 dB in 10 repeats, so 11 delays are added.
        end += (repeats + 1) * score.echoDelayBeats * spb;
    }
    const double asked = score.loopBeats > 0 ? score.loopBeats * spb : score.lengthBeats * spb;
    // Checked before the buffers are allocated, so an overlong score fails with a message instead
    // of taking the memory.
    if (std::max(end, asked) > kMaxSeconds)
        throw std::invalid_argument("score runs longer than " + std::to_string(int(kMaxSeconds)) + " s");
    size_t outLength = static_cast<size_t>(std::ceil(end * rate));
    if (score.loopBeats > 0)
        outLength = static_cast<size_t>(std::llround(score.loopBeats * spb * rate));
    else if (score.lengthBeats > 0)
        outLength = static_cast<size_t>(std::llround(score.lengthBeats * spb * rate));
    // A little room after the last sound for the DC blocker's own settling.
    const size_t work = std::max(outLength, static_cast<size_t>(std::ceil((end + 0.1) * rate)));

    std::vector<double> mix(work, 0.0), send(work, 0.0);
    for (const Note& n : score.notes) renderNote(score, n, rate, mix, send);
    if (echo) addEcho(score, rate, send, mix);
    removeDc(rate, mix);

    std::vector<double> out(outLength, 0.0);
    if (score.loopBeats > 0 && outLength > 0) {
        // Sound past the loop's end is added to its start: in a loop of 100 samples, sample 130
        // lands on 30. A tail longer than the loop goes round several times.
        for (size_t i = 0; i < work; ++i) out[i % outLength] += mix[i];
    } else {
        std::copy_n(mix.begin(), outLength, out.begin());
        if (score.lengthBeats > 0) {
            // A cut-short one-shot fades over its last 5 ms instead of ending on a jump.
            size_t fade = std::min(outLength, static_cast<size_t>(rate / 200));
            // Counts back from the end, so the last sample is multiplied by 0 and the fade is 240
            // samples at 48 kHz.
            for (size_t i = 0; i < fade; ++i) out[outLength - 1 - i] *= static_cast<double>(i) / fade;
        }
    }

    // From decibels to a linear level: -6 dB is about 0.501.
    const double ceiling = std::pow(10.0, score.peakDb / 20.0);
    double gain = 1.0;
    if (limitedDb) *limitedDb = 0.0;
    if (score.hasLoudnessTarget()) {
        // This scales out in place, so gain stays 1 for the final conversion.
        const double cut = normaliseLoudness(out, rate, score.loudnessLufs, ceiling, score.loopBeats > 0);
        if (limitedDb) *limitedDb = cut;
    } else {
        double peak = 0.0;
        for (double v : out) peak = std::max(peak, std::abs(v));
        // A silent result stays silent instead of dividing by zero.
        gain = peak > 0 ? ceiling / peak : 0.0;
    }
    std::vector<float> result(out.size());
    std::transform(out.begin(), out.end(), result.begin(),
                   [&](double v) { return static_cast<float>(v * gain); });
    return result;
}

}  // namespace tamago::synth
