// Loudness as a listener hears it: integrated loudness after the broadcast standard (K-weighting,
// 400 ms blocks overlapping by 75 %, an absolute gate at -70 LUFS and a relative gate 10 LU under),
// the same figure through a small phone speaker (a 300 Hz high-pass in front), and the peak limiter
// that lets a sound reach its loudness target without clipping.
#pragma once

#include <span>
#include <vector>

namespace tamago::synth {

// What a silent signal measures: far under any gate.
constexpr double kSilenceLufs = -200.0;

// Integrated loudness in LUFS of interleaved samples in [-1, 1], every channel weighted 1 (left, right
// or centre). A sound shorter than one block is measured as one block with silence after it, as a
// meter reads it when it plays: a short effect levelled so stands as loud as a long one.
double integratedLoudness(std::span<const float> samples, int sampleRate, int channels = 1);

// The same after a 4th-order 300 Hz high-pass: roughly what a phone's speaker can play.
double phoneLoudness(std::span<const float> samples, int sampleRate, int channels = 1);

// The loudest 400 ms block (blocks every 100 ms), in LUFS: how loud a ringing sound is when it is
// struck, which its integrated loudness, taken over the whole ring, understates. A sound shorter than
// a block measures as its integrated loudness. `phone`: through the phone speaker's high-pass.
// The K-weighted loudness of `frames` samples of a mono sound from `from` on (the filters run from its
// start; past its end counts as silence), ungated: what a meter of that window length reads there.
double stretchLoudness(std::span<const float> mono, int sampleRate, size_t from, size_t frames);

double loudestMoment(std::span<const float> samples, int sampleRate, int channels = 1, bool phone = false);

// Share (0-1) of the signal's energy below 200 Hz.
double lowShare(std::span<const float> mono, int sampleRate);

// Runs of at least `minSeconds` where every sample stays under `threshold` (magnitude), counted over
// the signal read as a loop when `loop` is set.
int silentHoles(std::span<const float> mono, int sampleRate, double minSeconds = 0.005,
                double threshold = 0.001, bool loop = false);

// Scales `samples` so no sample exceeds `ceiling` (linear), turning the gain down smoothly a little
// before each peak (5 ms) and back up over about 60 ms; a looping sound is treated as circular.
void limitPeaks(std::vector<double>& samples, int sampleRate, double ceiling, bool loop);

}  // namespace tamago::synth
