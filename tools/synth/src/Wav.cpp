// Minimal RIFF/WAVE writer and reader for 16-bit PCM, little-endian on disk whatever the host.
#include "tools/synth/src/Wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tamago::synth {
namespace {

// Emits the low `bytes` bytes of `v`, least significant first, so host byte order doesn't matter:
// 0x1234 in 2 bytes gives 34 12.
void put(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Inverse of put(). It does no bounds check: the caller must ensure that `at + bytes` stays within
// `in`. The unsigned char step keeps bytes from 0x80 up from sign-extending over the higher bits.
uint32_t get(const std::string& in, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

std::vector<int16_t> toPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](float v) {
        // Full scale is symmetric: 1.0 gives 32767 and -1.0 gives -32767, while 0.5 gives 16383.5,
        // which rounds away from zero to 16384. Clamping happens while still in double, because
        // casting an out-of-range value to int16_t is undefined.
        double s = std::round(static_cast<double>(v) * 32767.0);
        return static_cast<int16_t>(std::clamp(s, -32768.0, 32767.0));
    });
    return out;
}

void writeWav(const std::string& path, const WavData& wav) {
    const uint32_t dataBytes = static_cast<uint32_t>(wav.samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. 100 samples give 236 in a 244-byte file.
    put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, wav.channels, 2);
    put(out, wav.sampleRate, 4);
    // Bytes per second, then bytes per frame: 44100 Hz mono gives 88200 and 2.
    put(out, wav.sampleRate * wav.channels * 2, 4);
    put(out, wav.channels * 2, 2);
    put(out, 16, 2);
    out += "data";
    put(out, dataBytes, 4);
    for (int16_t s : wav.samples) put(out, static_cast<uint16_t>(s), 2);
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

WavData readWav(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    std::string in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (in.size() < 12 || in.compare(0, 4, "RIFF") != 0 || in.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error(path + " is not a WAVE file");
    WavData wav;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= in.size();) {
        const std::string id = in.substr(at, 4);
        const size_t size = get(in, at + 4, 4);
        const size_t body = at + 8;
        // The loop condition keeps `body` within the file, so this subtraction can't wrap.
        if (size > in.size() - body) throw std::runtime_error(path + " has a truncated chunk");
        if (id == "fmt " && size >= 16) {
            if (get(in, body, 2) != 1 || get(in, body + 14, 2) != 16)
                throw std::runtime_error(path + " is not 16-bit PCM");
            wav.channels = static_cast<int>(get(in, body + 2, 2));
            wav.sampleRate = static_cast<int>(get(in, body + 4, 4));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) throw std::runtime_error(path + " has data before its format");
            // An odd trailing byte is dropped.
            wav.samples.resize(size / 2);
            for (size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = static_cast<int16_t>(get(in, body + 2 * i, 2));
            return wav;
        }
        // Chunks are padded to even length, but the pad byte isn't counted in `size`: a 5-byte
        // body at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    throw std::runtime_error(path + " has no sample data");
}

}  // namespace tamago::synth
