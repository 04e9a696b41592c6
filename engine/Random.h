// Uniform random numbers for game logic; seedable so runs can be replayed (`--seed`).
#pragma once

#include <cstdint>
#include <random>

namespace tamago {

class Random {
  public:
    explicit Random(uint64_t seed = std::random_device{}()) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Integer in [min, max); answers min when the range is empty.
    int range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(gen_);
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
