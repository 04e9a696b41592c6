// The master limiter's sample loop.
#include "engine/audio/MasterLimiter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tamago {
namespace {

constexpr int kTaps = 8;                  // detector interpolation taps, four each side of the point
constexpr int kDetectorDelay = 4;         // frames the detector waits for the taps after a point
constexpr float kDetectorMargin = 0.97f;  // what the eight-tap estimate may miss of the true peak
constexpr size_t kQuietRun = 64;          // frames looked at together for the quiet shortcut

// Windowed-sinc weights for the points a quarter, half and three quarters between two samples.
const std::array<std::array<float, kTaps>, 3>& phaseWeights() {
    static const auto weights = [] {
        std::array<std::array<float, kTaps>, 3> w{};
        const double pi = 3.14159265358979323846;
        for (int p = 0; p < 3; ++p) {
            const double t = (p + 1) / 4.0;
            double sum = 0;
            for (int k = 0; k < kTaps; ++k) {
                const double x = t - (k - 3);  // taps at offsets −3…+4 from the left sample
                const double sinc = std::sin(pi * x) / (pi * x);
                const double window = 0.5 + 0.5 * std::cos(pi * x / 4.5);
                w[size_t(p)][size_t(k)] = float(sinc * window);
                sum += sinc * window;
            }
            for (float& v : w[size_t(p)]) v = float(v / sum);
        }
        return w;
    }();
    return weights;
}

// The largest sum of the weights' magnitudes over the phases, with room for float rounding: no
// estimate of the detector exceeds it times the largest of its taps.
float detectorBound() {
    static const float bound = [] {
        double most = 1;
        for (const auto& w : phaseWeights()) {
            double sum = 0;
            for (float v : w) sum += std::abs(double(v));
            most = std::max(most, sum);
        }
        return float(most * 1.001);
    }();
    return bound;
}

float dbToGain(float dB) {
    return std::pow(10.0f, dB / 20.0f);
}

}  // namespace

MasterLimiter::MasterLimiter(int sampleRate)
    : lookAhead_(std::max(1, int(std::lround(kLookAheadSeconds * sampleRate)))),
      delay_(lookAhead_ + kDetectorDelay),
      trim_(dbToGain(kHeadroomDb)),
      ceiling_(dbToGain(kCeilingDb) * kDetectorMargin),
      release_(float(1 - std::exp(-1.0 / (kReleaseSeconds * sampleRate)))),
      line_(size_t(delay_) * 2, 0.0f),
      recent_(size_t(kTaps) * 2, 0.0f),
      lowest_(size_t(lookAhead_) + 1),
      box_(size_t(lookAhead_) + 1, 1.0f),
      boxSum_(double(lookAhead_) + 1) {}

float MasterLimiter::truePeak() const {
    // recent_ holds the last kTaps frames, oldest at recentPos_; the point lies between taps 3 and 4.
    const auto& weights = phaseWeights();
    float peak = 0;
    for (size_t c = 0; c < 2; ++c) {
        auto tap = [&](int k) { return recent_[((recentPos_ + size_t(k)) % kTaps) * 2 + c]; };
        peak = std::max({peak, std::abs(tap(3)), std::abs(tap(4))});
        for (const auto& w : weights) {
            float v = 0;
            for (int k = 0; k < kTaps; ++k) v += w[size_t(k)] * tap(k);
            peak = std::max(peak, std::abs(v));
        }
    }
    return peak;
}

void MasterLimiter::process(float* samples, size_t frames) {
    const size_t window = box_.size();
    // Positions in the rings, which never pass twice their length.
    auto wrap = [window](size_t i) { return i >= window ? i - window : i; };
    bool quiet = false;
    for (size_t f = 0; f < frames; ++f) {
        if (f % kQuietRun == 0) {
            // A run of frames that, with those before it still under the detector's taps, stays well
            // under the ceiling needs nothing of any frame (each estimate is bounded by its loudest
            // tap): it skips the true-peak work, and every need is 1 as the detector would have said.
            float loudest = 0;
            for (float v : recent_) loudest = std::max(loudest, std::abs(v));
            const size_t end = std::min(frames, f + kQuietRun) * 2;
            for (size_t i = f * 2; i < end; ++i) loudest = std::max(loudest, std::abs(samples[i] * trim_));
            quiet = loudest * detectorBound() < ceiling_;
        }
        float* frame = samples + f * 2;
        const float left = frame[0] * trim_, right = frame[1] * trim_;

        recent_[recentPos_ * 2] = left;
        recent_[recentPos_ * 2 + 1] = right;
        recentPos_ = (recentPos_ + 1) % kTaps;
        float need = 1.0f;
        if (!quiet) {
            const float peak = truePeak();
            need = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        }
        // A need no lower than the new one can never be the lowest again; the oldest leaves the window.
        while (lowestCount_ > 0 && lowest_[wrap(lowestHead_ + lowestCount_ - 1)].need >= need) --lowestCount_;
        lowest_[wrap(lowestHead_ + lowestCount_)] = {frameNo_, need};
        ++lowestCount_;
        if (lowest_[lowestHead_].frame + window <= frameNo_) {
            lowestHead_ = wrap(lowestHead_ + 1);
            --lowestCount_;
        }
        ++frameNo_;
        const float held = lowest_[lowestHead_].need;  // needs are at most 1, as the window's start was

        envelope_ = std::min(held, envelope_ + (1 - envelope_) * release_);
        boxSum_ += envelope_ - box_[boxPos_];
        box_[boxPos_] = envelope_;
        boxPos_ = wrap(boxPos_ + 1);
        const float gain = std::min(1.0f, float(boxSum_ / double(window)));
        deepest_ = std::min(deepest_, gain);

        float* delayed = &line_[linePos_ * 2];
        const float outLeft = delayed[0], outRight = delayed[1];
        delayed[0] = left;
        delayed[1] = right;
        if (++linePos_ == size_t(delay_)) linePos_ = 0;
        frame[0] = std::clamp(outLeft * gain, -1.0f, 1.0f);
        frame[1] = std::clamp(outRight * gain, -1.0f, 1.0f);
    }
    // The running sum drifts by rounding over hours of play; rebuilt once per block it stays exact.
    boxSum_ = 0;
    for (float v : box_) boxSum_ += v;
}

float MasterLimiter::takeDeepestCutDb() {
    const float cut = 20 * std::log10(std::max(deepest_, 1e-6f));
    deepest_ = 1;
    return cut;
}

}  // namespace tamago
