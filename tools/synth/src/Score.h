// A parsed score: global settings, instruments and the notes of every track, ready to render.
#pragma once

#include <array>
#include <cmath>
#include <limits>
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
    double jitter = 0.0;  // depth in semitones of a slow random wander of the pitch (a voice's unsteadiness)
    int formant = -1;     // index into Score::formants: a vowel path through three formant filters
    double formantWidth = 1.0;  // scales the formants' bandwidths
    double randomPhase = 0.0;   // 1: each note starts at a random point of its wave (no in-phase pile-up)
};

// Three vocal-tract resonances moving over a note: points at seconds from the note's start, straight
// lines between them, the first and last held before and after.
struct FormantPath {
    struct Point {
        double time;
        std::array<double, 3> hz;
    };
    std::vector<Point> points;
    std::array<double, 3> at(double seconds) const;
};

struct Note {
    double start = 0.0, length = 0.0;      // beats
    double freq = 440.0, freqEnd = 440.0;  // Hz; differ when the note slides
    double volume = 1.0;
    unsigned seed = 1;
    int patch = 0;        // index into Score::patches
    double cutoff = 0.0;  // the instrument's filter cut-off for this note only (Hz); 0 = the instrument's
};

// Loudness targets by kind of sound, so that a whole group sits at one level and the groups keep their
// order: impacts loudest among the effects, then alerts, the sparkle, and interface sounds.
struct LoudnessGroup {
    const char* name;
    double lufs;
};
const std::vector<LoudnessGroup>& loudnessGroups();

struct Score {
    double tempo = 120.0;  // beats per minute
    double peakDb = -1.0;  // target peak in dBFS; with a loudness target, the ceiling instead
    std::string group;     // the loudness group named by `group`, if any
    double loudnessLufs = std::numeric_limits<double>::quiet_NaN();  // integrated loudness target
    double loopBeats = 0.0;    // 0 = one-shot; otherwise the output is one seamless loop this long
    double lengthBeats = 0.0;  // one-shot length; 0 = until the last sound has died away
    double echoDelayBeats = 0.0, echoFeedback = 0.0, echoLowPass = 0.0;
    std::vector<Instrument> patches;  // one per track: its instrument with the track's overrides
    std::vector<Note> notes;
    std::vector<FormantPath> formants;

    bool hasLoudnessTarget() const { return !std::isnan(loudnessLufs); }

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
