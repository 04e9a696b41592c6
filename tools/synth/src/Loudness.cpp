// Loudness measurement (K-weighted, gated) and the peak limiter.
#include "tools/synth/src/Loudness.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace tamago::synth {
namespace {

// Measures how loud a sound is and holds its peaks under a ceiling. For loudness, samples are
// filtered by K-weighting and squared into one power value per frame, and the public functions
// differ in which stretches of that power they average before turning it into LUFS. The limiter
// stands apart: it works out a gain for each sample, smooths it and applies it in place. Filter
// state lives inside each call, so calls do not affect one another.
constexpr double kPi = 3.14159265358979323846;

// A second-order filter whose coefficients are already divided by a0. z1 and z2 carry the signal's
// past, so one instance serves one signal from its first sample on; the defaults pass the input
// through unchanged.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double process(double x) {
        const double y = b0 * x + z1;
        // z1 takes the old z2, so these two updates cannot change places.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of K-weighting, derived for any sample rate from the analogue prototypes behind the
// standard's 48 kHz coefficients: a +4 dB shelf above about 1.7 kHz (the head) and a 38 Hz high-pass.
Biquad kShelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The tangent makes up for the bilinear transform's bending of the frequency scale, so that
    // the corner falls on f0 at any usual rate.
    const double k = std::tan(kPi * f0 / rate);
    // vh is the gain at the top, about 1.585 for 4 dB; with these coefficients the gain at 0 Hz
    // works out at exactly 1.
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

Biquad kHighPass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    // These three sum to zero, so a constant offset in the signal adds no lasting loudness. Unlike
    // the shelf's they are not divided by a0, which leaves a gain of about 1.005 far above the
    // corner at 48000 Hz.
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

// A second-order Butterworth-family section (bilinear transform).
Biquad section(double hz, double q, int rate, bool highPass) {
    // hz must lie below half the rate: above it the sine turns negative, a2 exceeds 1 and the
    // filter's output grows without end.
    const double w = 2.0 * kPi * hz / rate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    Biquad f;
    if (highPass) {
        f.b0 = (1.0 + c) / 2.0 / a0;
        f.b1 = -(1.0 + c) / a0;
    } else {
        f.b0 = (1.0 - c) / 2.0 / a0;
        f.b1 = (1.0 - c) / a0;
    }
    f.b2 = f.b0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

// 4th-order Butterworth as two sections.
std::vector<double> butterworth4(std::span<const float> mono, int rate, double hz, bool highPass) {
    // The two q values are 1 / (2 cos 22.5°) and 1 / (2 cos 67.5°). Together they give the flat
    // Butterworth passband, which two equal sections would not.
    Biquad a = section(hz, 0.5411961001461970, rate, highPass);
    Biquad b = section(hz, 1.3065629648763766, rate, highPass);
    std::vector<double> out(mono.size());
    for (size_t i = 0; i < mono.size(); ++i) out[i] = b.process(a.process(mono[i]));
    return out;
}

// A mean square of 1 gives -0.691 and 0.1 gives -10.691; zero has no logarithm and gets the fixed
// silence value.
double lufsOf(double meanSquare) {
    return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : kSilenceLufs;
}

// Gated loudness from the K-weighted energy of each channel, summed per sample.
double gatedLoudness(const std::vector<double>& power, int rate) {
    const size_t n = power.size();
    if (n == 0) return kSilenceLufs;
    // Blocks of 400 ms that start every 100 ms: one second at 48000 Hz gives 7 of them.
    const size_t block = size_t(std::lround(0.4 * rate)), step = size_t(std::lround(0.1 * rate));
    std::vector<double> blocks;
    if (n <= block) {
        // One block, the sound followed by silence: a short sound reads as loud as it plays on a meter.
        double sum = 0;
        for (double p : power) sum += p;
        // Dividing by the full block counts the missing part as silence: a steady 100 ms sound
        // reads about 6 dB below its own mean power.
        blocks.push_back(sum / double(block));
    } else {
        // Running sums, so that any block's energy is one subtraction however much the blocks
        // overlap.
        std::vector<double> prefix(n + 1, 0.0);
        for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + power[i];
        for (size_t start = 0; start + block <= n; start += step)
            blocks.push_back((prefix[start + block] - prefix[start]) / double(block));
    }
    // Averages energies, not decibels, and gives 0 when no block passes the gate.
    auto meanAbove = [&](double gateLufs) {
        double sum = 0;
        size_t count = 0;
        for (double z : blocks)
            if (lufsOf(z) > gateLufs) sum += z, ++count;
        return count ? sum / double(count) : 0.0;
    };
    // The first mean leaves out near silence, and the second gate sits 10 below that mean, so
    // pauses do not pull the result down. With half the blocks at -20 and half at -40 the first
    // mean is about -23, the gate -33 and the result -20.
    const double absolute = meanAbove(-70.0);
    if (absolute <= 0) return kSilenceLufs;
    return lufsOf(meanAbove(lufsOf(absolute) - 10.0));
}

// Expects interleaved samples and at least one channel. Channel powers are added, not averaged, so
// the same signal in two channels reads about 3 dB louder than in one. For a phone, what lies
// below 300 Hz is cut before the weighting.
std::vector<double> kWeightedPower(std::span<const float> samples, int rate, int channels, bool phone) {
    const size_t frames = samples.size() / size_t(channels);
    std::vector<double> power(frames, 0.0);
    for (int ch = 0; ch < channels; ++ch) {
        std::vector<float> mono(frames);
        for (size_t i = 0; i < frames; ++i) mono[i] = samples[i * size_t(channels) + size_t(ch)];
        std::vector<double> x =
            phone ? butterworth4(mono, rate, 300.0, true) : std::vector<double>(mono.begin(), mono.end());
        // Made anew for each channel, so that one channel's tail does not run into the next.
        Biquad shelf = kShelf(rate), high = kHighPass(rate);
        for (size_t i = 0; i < frames; ++i) {
            const double y = high.process(shelf.process(x[i]));
            power[i] += y * y;
        }
    }
    return power;
}

double measure(std::span<const float> samples, int rate, int channels, bool phone) {
    // Comes before the filters because they divide by the rate, and the frame count by the
    // channels.
    if (channels < 1 || rate < 1) return kSilenceLufs;
    return gatedLoudness(kWeightedPower(samples, rate, channels, phone), rate);
}

}  // namespace

double integratedLoudness(std::span<const float> samples, int sampleRate, int channels) {
    return measure(samples, sampleRate, channels, false);
}

double phoneLoudness(std::span<const float> samples, int sampleRate, int channels) {
    return measure(samples, sampleRate, channels, true);
}

double loudestMoment(std::span<const float> samples, int sampleRate, int channels, bool phone) {
    if (channels < 1 || sampleRate < 1) return kSilenceLufs;
    const std::vector<double> power = kWeightedPower(samples, sampleRate, channels, phone);
    const size_t block = size_t(std::lround(0.4 * sampleRate)), step = size_t(std::lround(0.1 * sampleRate));
    // A sound of one block or less has a single reading, so the gated path serves for it.
    if (power.size() <= block) return gatedLoudness(power, sampleRate);
    std::vector<double> prefix(power.size() + 1, 0.0);
    for (size_t i = 0; i < power.size(); ++i) prefix[i + 1] = prefix[i] + power[i];
    // No gate here: the loudest block wins, and complete silence stays at 0, which lufsOf turns
    // into the silence value.
    double loudest = 0;
    for (size_t start = 0; start + block <= power.size(); start += step)
        loudest = std::max(loudest, (prefix[start + block] - prefix[start]) / double(block));
    return lufsOf(loudest);
}

double stretchLoudness(std::span<const float> mono, int sampleRate, size_t from, size_t frames) {
    if (sampleRate < 1 || frames == 0) return kSilenceLufs;
    // The whole sound is filtered, not just the stretch, so the filters enter the window with the
    // state that the earlier samples left.
    const std::vector<double> power = kWeightedPower(mono, sampleRate, 1, false);
    double sum = 0;
    for (size_t i = from; i < from + frames && i < power.size(); ++i) sum += power[i];
    // Divides by the requested length, so frames past the end count as silence: a steady 60 ms
    // sound in a 150 ms window reads about 4 dB lower.
    return lufsOf(sum / double(frames));
}

double lowShare(std::span<const float> mono, int sampleRate) {
    const std::vector<double> low = butterworth4(mono, sampleRate, 200.0, false);
    double all = 0, under = 0;
    for (size_t i = 0; i < mono.size(); ++i) {
        all += double(mono[i]) * mono[i];
        under += low[i] * low[i];
    }
    // Silence gives 0 rather than a division by zero.
    return all > 0 ? std::min(under / all, 1.0) : 0.0;
}

int silentHoles(std::span<const float> mono, int sampleRate, double minSeconds, double threshold, bool loop) {
    const size_t n = mono.size(), need = size_t(std::ceil(minSeconds * sampleRate));
    if (n == 0) return 0;
    size_t begin = 0;  // start reading after a loud sample, so a hole across a loop's seam counts once
    if (loop) {
        while (begin < n && std::abs(mono[begin]) < threshold) ++begin;
        // A loop without one loud sample counts as a single hole, whatever its length.
        if (begin == n) return 1;
    }
    int holes = 0;
    size_t run = 0;
    for (size_t k = 0; k < n; ++k) {
        // Starts just after the loud sample and ends on it. In a loop of 10 with samples 3 to 6
        // loud the order is 4 to 9, then 0 to 3, so the quiet 7 to 2 is one run.
        const size_t i = loop ? (begin + 1 + k) % n : k;
        if (std::abs(mono[i]) < threshold) {
            // Equality counts a hole once, when it reaches the needed length; a longer one adds
            // nothing more.
            if (++run == need) ++holes;
        } else {
            run = 0;
        }
    }
    return holes;
}

void limitPeaks(std::vector<double>& x, int rate, double ceiling, bool loop) {
    const size_t n = x.size();
    if (n == 0 || ceiling <= 0) return;
    const auto ahead = std::max<ptrdiff_t>(1, std::lround(0.005 * rate));
    auto at = [&](ptrdiff_t i) -> ptrdiff_t {
        // The second remainder brings negative positions into range: with n at 100, -3 becomes 97.
        // Without a loop, positions outside the sound read its first or last sample.
        if (loop) return ((i % ptrdiff_t(n)) + ptrdiff_t(n)) % ptrdiff_t(n);
        return std::clamp<ptrdiff_t>(i, 0, ptrdiff_t(n) - 1);
    };
    std::vector<double> need(n);
    // The gain that brings each sample to the ceiling, at most 1 so that nothing is raised: a
    // sample of 2.0 under a ceiling of 0.9 needs 0.45. The tiny floor avoids dividing by zero.
    for (size_t i = 0; i < n; ++i) need[i] = std::min(1.0, ceiling / std::max(std::abs(x[i]), 1e-12));
    // The lowest gain any sample within `ahead` needs (a sliding minimum over 2 * ahead + 1 samples).
    std::vector<double> low(n);
    std::deque<ptrdiff_t> window;  // indices whose needs rise from front to back
    // k stays unwrapped so that old entries can be dropped by distance; at() maps it only for
    // reading. The result lies ahead samples behind k, when both sides of its window have been
    // seen.
    for (ptrdiff_t k = -ahead; k < ptrdiff_t(n) + ahead; ++k) {
        while (!window.empty() && need[size_t(at(window.back()))] >= need[size_t(at(k))]) window.pop_back();
        window.push_back(k);
        while (window.front() < k - 2 * ahead) window.pop_front();
        if (k - ahead >= 0) low[size_t(k - ahead)] = need[size_t(at(window.front()))];
    }
    // Recover slowly (60 ms), then average over the same span so the gain never steps.
    const double recover = 1.0 - std::exp(-1.0 / (0.015 * rate));
    std::vector<double> held(n);
    double g = 1.0;
    const size_t passes = loop ? 2 : 1;  // a loop's gain at its start depends on its end
    for (size_t p = 0; p < passes; ++p)
        for (size_t i = 0; i < n; ++i) {
            // Falls at once to the gain needed but rises gradually. The second pass over a loop
            // starts with the gain its end left and overwrites the first.
            g = std::min(low[i], g + (1.0 - g) * recover);
            held[i] = g;
        }
    // Averaging keeps the ceiling: each gain averaged for a sample comes from within ahead of it,
    // and is no higher than that sample's own need, so neither is their mean, rounding aside.
    std::vector<double> prefix(n + 2 * size_t(ahead) + 2, 0.0);
    for (ptrdiff_t k = 0; k < ptrdiff_t(n) + 2 * ahead + 1; ++k)
        prefix[size_t(k) + 1] = prefix[size_t(k)] + held[size_t(at(k - ahead))];
    for (size_t i = 0; i < n; ++i) {
        // The sums are shifted by ahead, so this difference covers the gains from i - ahead to i +
        // ahead.
        const double mean = (prefix[i + 2 * size_t(ahead) + 1] - prefix[i]) / double(2 * ahead + 1);
        x[i] *= mean;
    }
}

}  // namespace tamago::synth
