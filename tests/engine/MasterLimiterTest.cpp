// The master limiter: what it lets through untouched, what it holds under the ceiling, and that its
// gain moves smoothly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/MasterLimiter.h"

namespace tamago::test {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Stereo frames of a sine at `level` (linear) between two times, silence elsewhere.
std::vector<float> tone(double hz, double level, double seconds, double from = 0, double to = 1e9) {
    std::vector<float> out(size_t(seconds * kRate) * 2, 0.0f);
    for (size_t i = 0; i < out.size() / 2; ++i) {
        const double t = double(i) / kRate;
        if (t < from || t >= to) continue;
        out[2 * i] = out[2 * i + 1] = float(level * std::sin(2 * kPi * hz * t));
    }
    return out;
}

// Runs the limiter over the signal in blocks of `block` frames, as a backend would.
std::vector<float> limited(std::vector<float> x, size_t block) {
    MasterLimiter limiter(kRate);
    for (size_t f = 0; f < x.size() / 2; f += block)
        limiter.process(x.data() + 2 * f, std::min(block, x.size() / 2 - f));
    return x;
}

double peakDb(const std::vector<float>& x, size_t from = 0) {
    double p = 0;
    for (size_t i = from; i < x.size(); ++i) p = std::max(p, double(std::abs(x[i])));
    return 20 * std::log10(std::max(p, 1e-12));
}

TEST(MasterLimiter, AQuietSignalOnlyLosesTheHeadroomAndIsDelayedByTheLookAhead) {
    const std::vector<float> in = tone(440, 0.3, 0.2);
    const std::vector<float> out = limited(in, 735);
    const int lag = MasterLimiter(kRate).latencyFrames();
    EXPECT_GT(lag, 0);
    EXPECT_LT(lag, kRate / 100) << "a few ms of look-ahead";
    const float trim = std::pow(10.0f, MasterLimiter::kHeadroomDb / 20);
    for (size_t f = size_t(lag); f < in.size() / 2; ++f)
        ASSERT_NEAR(out[2 * f], in[2 * (f - size_t(lag))] * trim, 1e-5) << f;
}

TEST(MasterLimiter, SoundsThatMeetAboveFullScaleStayUnderTheCeilingWithoutSteps) {
    // Two effects at -1 dBFS each meeting (a strike and the clang it draws), in blocks of any size.
    std::vector<float> in = tone(220, 0.89, 1.0, 0.1, 0.3);
    const std::vector<float> other = tone(2900, 0.89, 1.0, 0.1, 0.9);
    for (size_t i = 0; i < in.size(); ++i) in[i] += other[i];
    for (size_t block : {size_t(512), size_t(735), size_t(1)}) {
        const std::vector<float> out = limited(in, block);
        EXPECT_LE(peakDb(out), MasterLimiter::kCeilingDb) << block;
        // The gain eases down and back: no sample jumps further than the loudest the input itself moves.
        double step = 0, inStep = 0;
        for (size_t i = 2; i < out.size(); ++i) {
            step = std::max(step, double(std::abs(out[i] - out[i - 2])));
            inStep = std::max(inStep, double(std::abs(in[i] - in[i - 2])));
        }
        EXPECT_LE(step, inStep) << block;
    }
    // After the loud part it comes back to the plain headroom trim within the release.
    const std::vector<float> out = limited(in, 735);
    const size_t at = size_t(0.8 * kRate), lag = size_t(MasterLimiter(kRate).latencyFrames());
    const float trim = std::pow(10.0f, MasterLimiter::kHeadroomDb / 20);
    for (size_t f = at; f < at + 100; ++f) EXPECT_NEAR(out[2 * (f + lag)], other[2 * f] * trim, 0.005) << f;
}

TEST(MasterLimiter, PeaksBetweenSamplesAreHeldEvenWhenNoSampleReachesTheCeiling) {
    // A quarter of the rate at 45 degrees: every sample sits at 0.71 of the wave's crest, which lies
    // between them. After the trim the samples stay under the ceiling; the crests would pass it.
    const double level = 1.5;
    std::vector<float> in(size_t(kRate / 5) * 2);
    for (size_t i = 0; i < in.size() / 2; ++i)
        in[2 * i] = in[2 * i + 1] = float(level * std::sin(kPi / 2 * double(i) + kPi / 4));
    const float trim = std::pow(10.0f, MasterLimiter::kHeadroomDb / 20);
    const double ceiling = std::pow(10.0, MasterLimiter::kCeilingDb / 20);
    ASSERT_LT(level * trim / std::sqrt(2.0), ceiling);
    ASSERT_GT(level * trim, ceiling);
    for (size_t block : {size_t(512), size_t(1)}) {
        const std::vector<float> out = limited(in, block);
        // The crest of this wave is its samples' peak times the square root of two.
        const size_t settled = size_t(kRate / 20) * 2;
        EXPECT_LE(peakDb(out, settled) + 20 * std::log10(std::sqrt(2.0)), MasterLimiter::kCeilingDb + 0.05)
            << block;
    }
}

}  // namespace
}  // namespace tamago::test
