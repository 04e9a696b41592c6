// A parsed score: global settings, instruments and the notes of every track, ready to render.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tamago::synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class FilterMode { None, LowPass, BandPass, HighPass };

struct Instrument {
    Wave wave = Wave::Square;
    double duty = 0.5;
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.05;  // seconds; sustain is a level
    double volume = 0.5;
    double gate = 1.0;                     // part of the note's length before release
    double pitch = 0.0, pitchTime = 0.05;  // start offset in semitones, falling exponentially
    double vibrato = 0.0, vibratoRate = 5.0, vibratoDelay = 0.0;  // depth in semitones
    double lowPass = 0.0, highPass = 0.0;                         // one-pole filters in Hz; 0 = off
    FilterMode filter = FilterMode::None;  // state-variable filter with an optional sweep
    double cutoff = 2000.0, cutoffEnd = 0.0, resonance = 0.7;
    double echo = 0.0;       // send level into the echo bus
    double transpose = 0.0;  // semitones, applied to every note
};

struct Note {
    double start = 0.0, length = 0.0;      // beats
    double freq = 440.0, freqEnd = 440.0;  // Hz; differ when the note slides
    double volume = 1.0;
    unsigned seed = 1;
    int patch = 0;  // index into Score::patches
};

struct Score {
    double tempo = 120.0;      // beats per minute
    double peakDb = -1.0;      // target peak of the result in dBFS
    double loopBeats = 0.0;    // 0 = one-shot; otherwise the output is one seamless loop this long
    double lengthBeats = 0.0;  // one-shot length; 0 = until the last sound has died away
    double echoDelayBeats = 0.0, echoFeedback = 0.0, echoLowPass = 0.0;
    std::vector<Instrument> patches;  // one per track: its instrument with the track's overrides
    std::vector<Note> notes;

    double secondsPerBeat() const { return 60.0 / tempo; }
};

struct ParseError : std::runtime_error {
    ParseError(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), line(line) {}
    int line;
};

// Parses the text format described in tools/synth/README.md; throws ParseError.
Score parseScore(std::string_view text);

// Frequency in Hz of a note name such as "A4", "C#5", "Eb3" or a literal "f440"; throws on bad input.
double noteFrequency(std::string_view name);

}  // namespace tamago::synth
