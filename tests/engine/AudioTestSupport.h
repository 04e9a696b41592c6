// Shared pieces of the audio tests: WAV bytes built in memory and clips of a given length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace tamago::test {

// Writes the lowest byte first, as WAV needs on whatever machine runs the tests: 44100 in four
// bytes becomes 44 AC 00 00. Bits above the requested bytes are dropped.
inline void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// The tag must have at least four characters, which is why "fmt " carries a space. Its closing
// zero is not written.
inline void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// The defaults describe a valid file, so a test can spoil one field and know what caused the
// refusal.
struct WavFormat {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int16_t blockAlign = -1;  // -1: channels × 2
    std::vector<int16_t> samples{100, -200, 300, -400};
};

inline std::vector<uint8_t> fmtChunk(const WavFormat& s) {
    std::vector<uint8_t> out;
    putTag(out, "fmt ");
    putLe(out, 16, 4);
    putLe(out, s.format, 2);
    putLe(out, s.channels, 2);
    putLe(out, s.rate, 4);
    // Two bytes per sample are assumed whatever `bits` says, so changing `bits` alone leaves the
    // other fields as they were.
    putLe(out, s.rate * s.channels * 2, 4);
    putLe(out, s.blockAlign < 0 ? s.channels * 2 : uint16_t(s.blockAlign), 2);
    putLe(out, s.bits, 2);
    return out;
}

inline std::vector<uint8_t> dataChunk(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    putTag(out, "data");
    // The size is in bytes: the four default samples give 8. It is always even, so no pad byte is
    // needed.
    putLe(out, uint32_t(samples.size() * 2), 4);
    for (int16_t v : samples) putLe(out, uint16_t(v), 2);
    return out;
}

inline std::vector<uint8_t> riff(const std::vector<std::vector<uint8_t>>& chunks) {
    size_t bodySize = 0;
    for (const auto& c : chunks) bodySize += c.size();
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    // The size leaves out the eight bytes of the RIFF tag and of the field itself. The default
    // file has chunks of 24 and 16 bytes, so it stores 44 and is 52 bytes long. An odd-sized chunk
    // must bring its own pad byte.
    putLe(out, uint32_t(4 + bodySize), 4);
    putTag(out, "WAVE");
    for (const auto& c : chunks)
        for (uint8_t b : c) out.push_back(b);
    return out;
}

inline std::vector<uint8_t> wavBytes(const WavFormat& s = {}) {
    return riff({fmtChunk(s), dataChunk(s.samples)});
}

// A silent mono clip of `seconds` at 1000 frames per second (lengths stay exact in decimal).
inline std::shared_ptr<AudioClip> clipOf(std::string name, double seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sampleRate = 1000;
    // Adding 0.5 rounds to the nearest frame, so a product of 499.9999 gives 500 and not 499.
    c->samples.assign(size_t(seconds * 1000 + 0.5), 0);
    return c;
}

}  // namespace tamago::test
