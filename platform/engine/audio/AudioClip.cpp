// WAV reading for the engine's own sound files, and the clip asset loader.
#include "platform/engine/audio/AudioClip.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"

namespace tamago {
namespace {

// Turns WAV bytes into clips of 16-bit samples held in memory. An asset reference or a name is
// first made into a resource path, the resource is read, and parseWav walks its chunks once,
// checking the format before it copies the sound. Failures leave through refuse, which sets the
// error text and gives the null clip to return.
constexpr int kMaxChannels = 8;
constexpr uint32_t kMaxSampleRate = 384000;

// Lowest byte first: 44 AC in hex gives 0xAC44, which is 44100. There is no bounds check, so the
// caller must have made sure of the bytes.
uint32_t readLe(std::span<const uint8_t> b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t(b[at + i]) << (8 * i);
    return v;
}

bool tagIs(std::span<const uint8_t> b, size_t at, const char* tag) {
    return b[at] == uint8_t(tag[0]) && b[at + 1] == uint8_t(tag[1]) && b[at + 2] == uint8_t(tag[2]) &&
           b[at + 3] == uint8_t(tag[3]);
}

std::shared_ptr<AudioClip> refuse(std::string& error, std::string message) {
    error = std::move(message);
    return nullptr;
}

}  // namespace

std::shared_ptr<AudioClip> parseWav(std::span<const uint8_t> b, std::string name, std::string& error) {
    // The size field at offset 4 is not consulted; the chunk walk goes by the real length of the
    // data.
    if (b.size() < 12 || !tagIs(b, 0, "RIFF") || !tagIs(b, 8, "WAVE"))
        return refuse(error, "not a WAVE file");
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    bool haveFormat = false, haveData = false;
    size_t at = 12;
    // A chunk header takes 8 bytes, so a shorter remainder at the end is ignored.
    while (at + 8 <= b.size()) {
        const size_t size = readLe(b, at + 4, 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the data, so the subtraction can't wrap. Passing
        // this test is what allows the reads inside the chunk.
        if (size > b.size() - body) return refuse(error, "a chunk runs past the end of the file");
        if (tagIs(b, at, "fmt ")) {
            if (haveFormat) return refuse(error, "two format chunks");
            // The fields read below end at byte 16; a longer chunk is accepted and its extra bytes
            // are skipped.
            if (size < 16) return refuse(error, "the format chunk is too short");
            const uint32_t format = readLe(b, body, 2), channels = readLe(b, body + 2, 2);
            const uint32_t rate = readLe(b, body + 4, 4), align = readLe(b, body + 12, 2);
            const uint32_t bits = readLe(b, body + 14, 2);
            if (format != 1 || bits != 16) return refuse(error, "not 16-bit PCM");
            // The lower bound also keeps the frame division in the data branch from dividing by
            // zero.
            if (channels < 1 || channels > kMaxChannels) return refuse(error, "unsupported channel count");
            if (rate < 1 || rate > kMaxSampleRate) return refuse(error, "unsupported sample rate");
            if (align != channels * 2) return refuse(error, "inconsistent block size");
            clip->channels = int(channels);
            clip->sampleRate = int(rate);
            haveFormat = true;
        } else if (tagIs(b, at, "data")) {
            if (!haveFormat) return refuse(error, "sound data before its format");
            if (haveData) return refuse(error, "two data chunks");
            // A trailing partial frame is dropped rather than read past.
            const size_t frames = size / (size_t(clip->channels) * 2);
            // Ten bytes of stereo sound make 2 frames and 4 samples, leaving 2 bytes out.
            clip->samples.resize(frames * size_t(clip->channels));
            for (size_t i = 0; i < clip->samples.size(); ++i)
                clip->samples[i] = int16_t(uint16_t(readLe(b, body + 2 * i, 2)));
            haveData = true;
        }
        // Chunks of other kinds are passed over by this same step. After an odd last chunk without
        // its padding byte, at lies one past the end and the loop stops.
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    if (!haveFormat) return refuse(error, "no format chunk");
    if (!haveData) return refuse(error, "no sound data");
    // This also catches a data chunk shorter than one frame.
    if (clip->samples.empty()) return refuse(error, "the sound is empty");
    return clip;
}

std::shared_ptr<AudioClip> loadClip(Engine& engine, std::string_view nameOrPath, std::string& error) {
    std::string path(nameOrPath);
    // Only a name with neither slash nor dot is expanded; "se06.wav" has a dot and is read as a
    // path just as it stands.
    if (path.find('/') == std::string::npos && path.find('.') == std::string::npos)
        path = "audio/" + path + ".wav";
    auto bytes = engine.resources().read(path);
    if (!bytes) return refuse(error, "no such resource");
    // With no slash, npos + 1 wraps round to 0 and the whole path is kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    return parseWav(*bytes, std::move(name), error);
}

std::shared_ptr<AudioClip> AssetKind<AudioClip>::load(Engine& engine, const nlohmann::json& ref,
                                                      std::string& error) {
    for (auto& [k, v] : ref.items())
        if (k != "clip") return refuse(error, "bad clip option \"" + k + "\"");
    return loadClip(engine, ref["clip"].get<std::string>(), error);
}

}  // namespace tamago
