// synth <score> <out.wav>: renders one text score to a 16-bit mono WAV file.
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/synth/src/Render.h"
#include "tools/synth/src/Score.h"
#include "tools/synth/src/Wav.h"

int main(int argc, char** argv) {
    using namespace tamago::synth;
    if (argc != 3) {
        std::cerr << "usage: synth <score> <out.wav>\n";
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
        wav.samples = toPcm16(render(score));
        writeWav(argv[2], wav);
    } catch (const std::exception& e) {
        std::cerr << "synth: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
