// Uniform random numbers for game logic; seedable so runs can be replayed (`--seed`).
//
// The same seed gives the same numbers in every build, the desktop's and the browser's alike: the
// standard library's engines are fully specified, but its distributions are not (each library maps the
// engine's bits to a range, a unit interval or a normal curve its own way), so the draws are written
// out here, as the desktop's library makes them, and recordings and traces replay across builds.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace tamago {

// [0, n) for n of 1 or more: the 128-bit product's high half, drawing again below the threshold that
// keeps every value equally likely (Lemire's nearly divisionless method).
inline uint64_t uniformBelow(std::mt19937_64& gen, uint64_t n) {
    unsigned __int128 product = static_cast<unsigned __int128>(gen()) * n;
    auto low = static_cast<uint64_t>(product);
    if (low < n) {
        const uint64_t threshold = (0 - n) % n;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(gen()) * n;
            low = static_cast<uint64_t>(product);
        }
    }
    return static_cast<uint64_t>(product >> 64);
}

// [0, 1): one draw over 2^64, the largest double below 1 where it rounds up to 1.
inline double unitInterval(std::mt19937_64& gen) {
    const double u = static_cast<double>(gen()) / 18446744073709551616.0;
    return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

// One value of the normal curve (Marsaglia's polar method; its second value is not kept).
inline double normalSample(std::mt19937_64& gen, double mean, double stddev) {
    double x = 0, y = 0, r2 = 0;
    do {
        x = 2.0 * unitInterval(gen) - 1.0;
        y = 2.0 * unitInterval(gen) - 1.0;
        r2 = x * x + y * y;
    } while (r2 > 1.0 || r2 == 0.0);
    return y * std::sqrt(-2 * std::log(r2) / r2) * stddev + mean;
}

class Random {
  public:
    explicit Random(uint64_t seed = std::random_device{}()) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Integer in [min, max); answers min when the range is empty.
    int range(int min, int max) {
        if (max <= min) return min;
        return static_cast<int>(static_cast<int64_t>(min) +
                                static_cast<int64_t>(uniformBelow(gen_, uint64_t(int64_t(max) - min))));
    }
    // Float in [min, max], both ends included.
    float range(float min, float max) {
        if (max <= min) return min;
        const double u =
            static_cast<double>(gen_() - gen_.min()) / static_cast<double>(gen_.max() - gen_.min());
        return static_cast<float>(min + (max - min) * u);
    }

  private:
    std::mt19937_64 gen_;
};

}  // namespace tamago
