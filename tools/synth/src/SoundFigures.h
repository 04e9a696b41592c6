// Where a sound's energy sits and how it dies away: the figures that tell whether an effect carries on
// a phone's small speaker and whether a ring decays like struck metal.
#pragma once

#include <span>

namespace tamago::synth {

struct SpectrumFigures {
    double above300 = 0;   // share (0-1) of the energy above 300 Hz
    double above800 = 0;   // share above 800 Hz: what a speaker that starts there can play
    double band2to8 = 0;   // share between 2 and 8 kHz
    double centroid = 0;   // Hz, the energy-weighted mean frequency
    double decay = 0;      // seconds the whole sound takes to fall 60 dB from its loudest (0: never)
    double decayLow = 0;   // the same under 1 kHz (the body)
    double decayHigh = 0;  // the same above 2 kHz (the highs)
};

// Energy shares from the sum of the power spectra of Hann-windowed 2048-sample blocks (half-overlapped).
// Decays are read from the 10 ms energy envelope: the slope between 5 and 25 dB under the loudest
// point, extended to 60 dB (0 when the sound never falls 25 dB before it ends).
SpectrumFigures spectrumFigures(std::span<const float> mono, int sampleRate);

// The share (0-1) of a stretch's energy above `hz`, as above.
// The shortest stretch after which a loop repeats exactly, in seconds: its length, or a whole part of it
// that the rest only repeats (within the 16-bit rounding and a codec's noise).
double repetitionSeconds(std::span<const float> mono, int sampleRate);

double shareAbove(std::span<const float> mono, int sampleRate, double hz);

}  // namespace tamago::synth
