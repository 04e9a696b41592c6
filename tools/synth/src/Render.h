// Turns a parsed score into mono samples: voices, filters, echo, loop wrapping and normalisation.
#pragma once

#include <vector>

#include "tools/synth/src/Score.h"

namespace tamago::synth {

constexpr int kSampleRate = 44100;

// Samples in [-1, 1], normalised so the largest magnitude sits at the score's peak (dBFS), or, with a
// loudness target, to that integrated loudness with the peak as a ceiling.
// A looping score comes back exactly one loop long, with everything that rings past the loop's end
// folded onto its beginning, so playing it over and over is seamless. Throws std::invalid_argument for
// a score longer than ten minutes.
// `limitedDb`, when given, receives how far the limiter had to pull the loudest peak down to meet a
// loudness target (0 when it was not needed).
std::vector<float> render(const Score& score, int sampleRate = kSampleRate, double* limitedDb = nullptr);

}  // namespace tamago::synth
