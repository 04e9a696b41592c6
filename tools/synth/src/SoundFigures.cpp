// Block spectra and envelope decays.
#include "tools/synth/src/SoundFigures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace tamago::synth {
namespace {

// Measures mono sound two ways: overlapped block spectra give energy shares and a centroid, and a
// 10 ms level envelope gives decay times. spectrumFigures computes one summed spectrum and reuses
// it for its shares and centroid, then runs the envelope on the raw samples and on two filtered
// copies. repetitionSeconds stands apart and compares the samples directly with shifted copies of
// themselves.
constexpr double kPi = 3.14159265358979323846;
constexpr size_t kBlock = 2048;

// Transforms in place and needs a power-of-two length, since the halving and doubling steps below
// rely on it.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Reorders by mirrored index bits: with n = 8, i = 1 pairs with j = 4. The i < j test swaps
    // each pair once; without it the second visit would undo the first.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * kPi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> t = 1;
            for (size_t k = 0; k < len / 2; ++k, t *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * t;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The summed power of each frequency bin (bin k is k × rate / kBlock Hz).
std::vector<double> powerSpectrum(std::span<const float> mono) {
    std::vector<double> power(kBlock / 2 + 1, 0.0);
    std::vector<std::complex<double>> buf(kBlock);
    // The minimum of 1 lets empty input run one all-zero block, so the result keeps its full size.
    for (size_t start = 0; start < std::max<size_t>(mono.size(), 1); start += kBlock / 2) {
        for (size_t i = 0; i < kBlock; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(kBlock));
            buf[i] = start + i < mono.size() ? w * mono[start + i] : 0.0;
        }
        fft(buf);
        for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(buf[k]);
        // Stops at the first block that reaches the end: 3000 samples need starts 0 and 1024 only.
        if (start + kBlock >= mono.size()) break;
    }
    return power;
}

double share(const std::vector<double>& power, int rate, double from, double to) {
    double all = 0, in = 0;
    // Bin 0 is left out so a constant offset doesn't count as energy.
    for (size_t k = 1; k < power.size(); ++k) {
        const double hz = double(k) * rate / double(kBlock);
        all += power[k];
        if (hz >= from && hz < to) in += power[k];
    }
    return all > 0 ? in / all : 0.0;
}

// One-pole sections in series: enough to split a ring into body and highs.
std::vector<float> split(std::span<const float> mono, int rate, double hz, bool high) {
    std::vector<float> out(mono.begin(), mono.end());
    const double a = std::exp(-2 * kPi * hz / rate);
    for (int pass = 0; pass < 4; ++pass) {
        double low = 0;
        for (float& v : out) {
            low = (1 - a) * v + a * low;
            v = float(high ? v - low : low);
        }
    }
    return out;
}

double decayOf(std::span<const float> mono, int rate) {
    const size_t step = size_t(rate / 100);
    std::vector<double> db;
    for (size_t i = 0; i + step <= mono.size(); i += step) {
        double e = 0;
        for (size_t k = i; k < i + step; ++k) e += double(mono[k]) * mono[k];
        // The tiny term keeps a silent window at -200 dB instead of taking the log of zero.
        db.push_back(10 * std::log10(e / double(step) + 1e-20));
    }
    if (db.empty()) return 0;
    const size_t top = size_t(std::max_element(db.begin(), db.end()) - db.begin());
    // Zero can mean "not found" because the loudest window itself never passes either test, so a
    // real crossing has index 1 or more.
    size_t at5 = 0, at25 = 0;
    for (size_t i = top; i < db.size(); ++i) {
        if (!at5 && db[i] <= db[top] - 5) at5 = i;
        if (db[i] <= db[top] - 25) {
            at25 = i;
            break;
        }
    }
    // A drop through both levels within one window also gives 0, as it leaves no slope to measure.
    if (!at5 || !at25 || at25 <= at5) return 0;
    // Ten windows between the crossings are 0.1 s for 20 dB, so 0.3 s for 60 dB.
    return double(at25 - at5) * 0.01 * 60.0 / 20.0;
}

}  // namespace

SpectrumFigures spectrumFigures(std::span<const float> mono, int rate) {
    const std::vector<double> power = powerSpectrum(mono);
    SpectrumFigures f;
    f.above300 = share(power, rate, 300, 1e9);
    f.above800 = share(power, rate, 800, 1e9);
    f.band2to8 = share(power, rate, 2000, 8000);
    double all = 0, weighted = 0;
    for (size_t k = 1; k < power.size(); ++k) {
        all += power[k];
        weighted += power[k] * double(k) * rate / double(kBlock);
    }
    f.centroid = all > 0 ? weighted / all : 0;
    f.decay = decayOf(mono, rate);
    f.decayLow = decayOf(split(mono, rate, 1000, false), rate);
    f.decayHigh = decayOf(split(mono, rate, 2000, true), rate);
    return f;
}

double shareAbove(std::span<const float> mono, int rate, double hz) {
    return share(powerSpectrum(mono), rate, hz, 1e9);
}

double repetitionSeconds(std::span<const float> x, int rate) {
    const size_t n = x.size();
    double power = 0;
    for (float v : x) power += double(v) * v;
    // Tries the most parts first, so the first match is the shortest period among whole divisions
    // of the length, down to 1/64.
    for (size_t parts = 64; parts >= 2; --parts) {
        if (n % parts) continue;
        const size_t d = n / parts;
        double diff = 0;
        for (size_t i = 0; i + d < n; ++i) diff += double(x[i + d] - x[i]) * (x[i + d] - x[i]);
        // The limit scales with the sound's energy. Being strict, it never matches pure silence,
        // which reports its full length.
        if (diff < 1e-4 * power) return double(d) / rate;
    }
    return double(n) / rate;
}

}  // namespace tamago::synth
