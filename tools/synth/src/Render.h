// Turns a parsed score into mono samples: voices, filters, echo, loop wrapping and normalisation.
#pragma once

#include <vector>

#include "tools/synth/src/Score.h"

namespace tamago::synth {

constexpr int kSampleRate = 44100;

// Samples in [-1, 1], normalised so the largest magnitude sits at the score's peak (dBFS).
// A looping score comes back exactly one loop long, with everything that rings past the loop's end
// folded onto its beginning, so playing it over and over is seamless. Throws std::invalid_argument for
// a score longer than ten minutes.
std::vector<float> render(const Score& score, int sampleRate = kSampleRate);

}  // namespace tamago::synth
