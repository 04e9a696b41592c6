// synth <score> <out.wav>: renders one text score to a 16-bit mono WAV file and prints its loudness.
// synth --measure [--thwack <strike.wav>] <file.wav>...: prints the same figures, and more for mixing, of
// existing files: each effect's first 400 and 150 ms (against the strike's), each tune's repetition.
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "tools/synth/src/Loudness.h"
#include "tools/synth/src/Render.h"
#include "tools/synth/src/Score.h"
#include "tools/synth/src/SoundFigures.h"
#include "tools/synth/src/Wav.h"

namespace {

using namespace tamago::synth;

// Either renders a score to a WAV file or measures existing WAV files, and prints both through the
// same report so that the figures can be compared. Rendering goes from text to score to float
// samples, and those samples are both converted for the file and measured. Measuring brings each
// file to mono floats first, then treats it as a looping tune or a single effect according to its
// name. A failure ends the run with status 1, though lines already printed for earlier files
// stand.
std::string nameOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

// One line per sound: the figures a mix is judged by.
void report(const std::string& name, std::span<const float> samples, int rate, bool details, bool loop,
            const Score* score = nullptr, double limitedDb = 0) {
    double peak = 0;
    for (float v : samples) peak = std::max(peak, double(std::abs(v)));
    // A silent sound has no logarithm, so its peak prints as -200. A peak of 0.5 prints as -6.0
    // dBFS.
    std::printf("%-8s loudness %6.1f LUFS  phone %6.1f LUFS  peak %5.1f dBFS  %6.2f s", name.c_str(),
                integratedLoudness(samples, rate), phoneLoudness(samples, rate),
                peak > 0 ? 20 * std::log10(peak) : -200.0, double(samples.size()) / rate);
    if (details)
        std::printf("  below 200 Hz %3.0f %%  holes %d", 100 * lowShare(samples, rate),
                    silentHoles(samples, rate, 0.005, 0.001, loop));
    // Where the energy sits and how it dies away; tunes are long and loop, so they keep to loudness.
    if (!loop) {
        const SpectrumFigures f = spectrumFigures(samples, rate);
        std::printf("  >300 Hz %3.0f %%  >800 Hz %3.0f %%  2-8 kHz %3.0f %%  centroid %5.0f Hz",
                    100 * f.above300, 100 * f.above800, 100 * f.band2to8, f.centroid);
        std::printf("  loudest 400 ms %6.1f LUFS", loudestMoment(samples, rate));
        // A figure that is not above zero prints as 0.00 instead of a negative time.
        auto decay = [](double s) { return s > 0 ? s : 0.0; };
        std::printf("  decay %.2f s (body %.2f s, highs %.2f s)", decay(f.decay), decay(f.decayLow),
                    decay(f.decayHigh));
    }
    if (score && score->hasLoudnessTarget()) {
        std::printf("  target %.1f (%s)", score->loudnessLufs,
                    score->group.empty() ? "own" : score->group.c_str());
        // A smaller reduction would print as 0.0, so it is left out.
        if (limitedDb > 0.05) std::printf("  limited %.1f dB", limitedDb);
    }
    std::printf("\n");
}

// Averages the channels and scales 16-bit values so that 32767 becomes 1.0: a stereo frame of
// 32767 and 0 gives 0.5. The channel count must be at least 1, and an incomplete last frame is
// dropped.
std::vector<float> monoOf(const WavData& wav) {
    std::vector<float> mono(wav.samples.size() / size_t(wav.channels));
    for (size_t f = 0; f < mono.size(); ++f) {
        double sum = 0;
        for (int c = 0; c < wav.channels; ++c) sum += wav.samples[f * size_t(wav.channels) + size_t(c)];
        mono[f] = float(sum / wav.channels / 32767.0);
    }
    return mono;
}

// Turns seconds into frames, 0.4 s at 48000 Hz being 19200. The window is averaged over its full
// length even if the sound ends sooner, so a short effect reads lower than one that fills it.
double windowLoudness(const std::vector<float>& x, int rate, size_t from, double seconds) {
    return stretchLoudness(x, rate, from, size_t(seconds * rate));
}

// --thwack FILE sets every sound against the strike it sounds with: the strike starts a frame (1/60 s)
// before the landing, the others on it, so its windows start a frame into it.
int measureFiles(int argc, char** argv) {
    std::vector<float> thwack;
    int first = 2;
    // The option takes arguments 2 and 3, so the count is tested before either is read and the
    // files then start at 4.
    if (argc >= 4 && std::string(argv[2]) == "--thwack") {
        try {
            thwack = monoOf(readWav(argv[3]));
        } catch (const std::exception& e) {
            std::cerr << "synth: " << e.what() << "\n";
            return 1;
        }
        first = 4;
    }
    for (int i = first; i < argc; ++i) {
        try {
            WavData wav = readWav(argv[i]);
            const std::vector<float> mono = monoOf(wav);
            const std::string name = nameOf(argv[i]);
            // A name that begins with "bgm" marks a tune. Tunes are measured as loops, and the
            // continue below keeps them out of the comparison with the strike.
            const bool tune = name.rfind("bgm", 0) == 0;
            report(name, mono, wav.sampleRate, true, tune);
            if (tune) {
                std::printf("%-8s repeats after %.1f s\n", name.c_str(),
                            repetitionSeconds(mono, wav.sampleRate));
                continue;
            }
            const double w400 = windowLoudness(mono, wav.sampleRate, 0, 0.4);
            const double w150 = windowLoudness(mono, wav.sampleRate, 0, 0.15);
            std::printf("%-8s first 400 ms %6.1f LUFS  first 150 ms %6.1f LUFS", name.c_str(), w400, w150);
            if (!thwack.empty()) {
                // Integer division gives a frame's length in samples, 735 at 44100 Hz.
                const size_t landing = size_t(wav.sampleRate / 60);
                // Differences of loudness, positive where the effect is louder: -18.0 against a
                // strike at -21.5 shows as +3.5.
                std::printf("  over the thwack %+5.1f LU (400 ms) %+5.1f LU (150 ms)",
                            w400 - windowLoudness(thwack, wav.sampleRate, landing, 0.4),
                            w150 - windowLoudness(thwack, wav.sampleRate, landing, 0.15));
            }
            std::printf("\n");
        } catch (const std::exception& e) {
            std::cerr << "synth: " << e.what() << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before the argument count, because this form takes any number of files.
    if (argc >= 2 && std::string(argv[1]) == "--measure") return measureFiles(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: synth <score> <out.wav>\n       synth --measure [--thwack <strike.wav>] "
                     "<file.wav>...\n";
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::cerr << "synth: cannot open " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    try {
        Score score = parseScore(text.str());
        WavData wav;
        wav.sampleRate = kSampleRate;
        double limited = 0;
        // The same rate goes to the renderer, the WAV header and the report; a mismatch would
        // shift pitch, length and figures. render gets the address of limited to hand back how far
        // the peaks were held down.
        const std::vector<float> samples = render(score, kSampleRate, &limited);
        wav.samples = toPcm16(samples);
        writeWav(argv[2], wav);
        // Measures the float samples, not their 16-bit rounding, and runs after the write, so a
        // printed line means that writeWav returned without throwing.
        report(nameOf(argv[2]), samples, kSampleRate, false, score.loopBeats > 0, &score, limited);
    } catch (const std::exception& e) {
        std::cerr << "synth: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
