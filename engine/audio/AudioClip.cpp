// WAV reading and header probing for the engine's own sound files, and the clip asset loader.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Resources.h"

namespace tamago {
namespace {

constexpr int kMaxChannels = 8;
constexpr uint32_t kMaxSampleRate = 384000;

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

// Where a WAV's samples lie and how they are laid out, from its chunk headers.
struct WavShape {
    int channels = 0;
    int sampleRate = 0;
    uint64_t dataAt = 0;    // the first sample byte
    uint64_t dataSize = 0;  // the data chunk's stated size, inside the file
};

// The one check of a RIFF/WAVE header, for a file in memory (parseWav) and one on disk (probeWav):
// the chunks as far as the first data chunk, which must follow a 16-bit PCM format chunk; what follows
// the samples does not matter to playing them. `read(at, n)` answers up to n bytes at offset `at`.
template <class Read>
bool readWavShape(uint64_t fileSize, Read read, WavShape& shape, std::string& error) {
    auto refused = [&](const char* why) {
        error = why;
        return false;
    };
    const std::vector<uint8_t> head = read(0, 12);
    if (head.size() < 12 || !tagIs(head, 0, "RIFF") || !tagIs(head, 8, "WAVE"))
        return refused("not a WAVE file");
    bool haveFormat = false;
    uint64_t at = 12;
    while (at + 8 <= fileSize) {
        const std::vector<uint8_t> header = read(at, 8);
        if (header.size() < 8) break;
        const uint64_t size = readLe(header, 4, 4), body = at + 8;
        if (size > fileSize - body) return refused("a chunk runs past the end of the file");
        if (tagIs(header, 0, "fmt ")) {
            if (haveFormat) return refused("two format chunks");
            if (size < 16) return refused("the format chunk is too short");
            const std::vector<uint8_t> f = read(body, 16);
            if (f.size() < 16) return refused("the format chunk is too short");
            const uint32_t format = readLe(f, 0, 2), channels = readLe(f, 2, 2);
            const uint32_t rate = readLe(f, 4, 4), align = readLe(f, 12, 2), bits = readLe(f, 14, 2);
            if (format != 1 || bits != 16) return refused("not 16-bit PCM");
            if (channels < 1 || channels > kMaxChannels) return refused("unsupported channel count");
            if (rate < 1 || rate > kMaxSampleRate) return refused("unsupported sample rate");
            if (align != channels * 2) return refused("inconsistent block size");
            shape.channels = int(channels);
            shape.sampleRate = int(rate);
            haveFormat = true;
        } else if (tagIs(header, 0, "data")) {
            if (!haveFormat) return refused("sound data before its format");
            shape.dataAt = body;
            shape.dataSize = size;
            // A trailing partial frame is dropped rather than read past.
            if (size / (uint64_t(shape.channels) * 2) == 0) return refused("the sound is empty");
            return true;
        }
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    return refused(haveFormat ? "no sound data" : "no format chunk");
}

}  // namespace

std::shared_ptr<AudioClip> parseWav(std::span<const uint8_t> b, std::string name, std::string& error) {
    auto read = [b](uint64_t at, size_t count) {
        if (at >= b.size()) return std::vector<uint8_t>{};
        const size_t n = std::min<uint64_t>(count, b.size() - at);
        return std::vector<uint8_t>(b.begin() + long(at), b.begin() + long(at + n));
    };
    WavShape shape;
    if (!readWavShape(b.size(), read, shape, error)) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = shape.channels;
    clip->sampleRate = shape.sampleRate;
    const size_t frames = size_t(shape.dataSize / (uint64_t(shape.channels) * 2));
    clip->samples.resize(frames * size_t(shape.channels));
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = int16_t(uint16_t(readLe(b, size_t(shape.dataAt) + 2 * i, 2)));
    return clip;
}

size_t AudioClip::frames() const {
    if (!samples.empty() || file.empty()) return channels > 0 ? samples.size() / size_t(channels) : 0;
    return fileFrames;
}

const std::vector<int16_t>& AudioClip::pcm() const {
    if (!samples.empty() || file.empty() || encoding != Encoding::Pcm) return samples;
    if (!triedRead_) {
        triedRead_ = true;
        std::ifstream in(file, std::ios::binary);
        const size_t count = fileFrames * size_t(std::max(channels, 1));
        std::vector<uint8_t> bytes(count * 2);
        in.seekg(std::streamoff(dataOffset));
        if (in && in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
            read_.resize(count);
            for (size_t i = 0; i < count; ++i)
                read_[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
        }
    }
    return read_;
}

namespace {

// The first `count` bytes at `at` of a file (fewer at its end).
std::vector<uint8_t> readSome(std::ifstream& in, uint64_t at, size_t count) {
    std::vector<uint8_t> out(count);
    in.clear();
    in.seekg(std::streamoff(at));
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(count));
    out.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return out;
}

// The clip of a WAV file from its headers; its samples are read when first played.
std::shared_ptr<AudioClip> probeWav(std::ifstream& in, uint64_t fileSize, std::string name,
                                    std::string& error) {
    WavShape shape;
    if (!readWavShape(
            fileSize, [&in](uint64_t at, size_t count) { return readSome(in, at, count); }, shape, error))
        return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = shape.channels;
    clip->sampleRate = shape.sampleRate;
    clip->fileFrames = size_t(shape.dataSize / (uint64_t(shape.channels) * 2));
    clip->dataOffset = size_t(shape.dataAt);
    return clip;
}

// An Ogg page header at `at` of `b`: "OggS", version 0, then the granule position at byte 6.
bool oggPageAt(std::span<const uint8_t> b, size_t at) {
    return at + 27 <= b.size() && tagIs(b, at, "OggS") && b[at + 4] == 0;
}

// The tempo a tune's comment header names ("TEMPO=128", written at its encoding), 0 when none does.
// The header opens the second page; a damaged or unusual one just names no tempo.
double vorbisTempo(std::ifstream& in, std::span<const uint8_t> first) {
    const size_t segments = first[26];
    if (27 + segments > first.size()) return 0;
    size_t second = 27 + segments;
    for (size_t i = 0; i < segments; ++i) second += first[27 + i];
    const auto page = readSome(in, second, 27 + 255 + 255 * 255);
    if (!oggPageAt(page, 0)) return 0;
    size_t at = 27 + size_t(page[26]);
    auto need = [&](size_t n) { return at + n <= page.size(); };
    if (!need(7) || page[at] != 3 ||
        !std::equal(page.begin() + long(at) + 1, page.begin() + long(at) + 7,
                    reinterpret_cast<const uint8_t*>("vorbis")))
        return 0;
    at += 7;
    if (!need(4)) return 0;
    const size_t vendor = readLe(page, at, 4);
    at += 4;
    if (vendor > page.size() || !need(vendor + 4)) return 0;
    at += vendor;
    const uint32_t count = readLe(page, at, 4);
    at += 4;
    for (uint32_t c = 0; c < count && need(4); ++c) {
        const size_t len = readLe(page, at, 4);
        at += 4;
        if (len > page.size() || !need(len)) return 0;
        const std::string comment(page.begin() + long(at), page.begin() + long(at + len));
        at += len;
        if (comment.size() > 6 && (comment.rfind("TEMPO=", 0) == 0 || comment.rfind("tempo=", 0) == 0)) {
            char* end = nullptr;
            const double bpm = std::strtod(comment.c_str() + 6, &end);
            return end && *end == 0 && bpm >= 20 && bpm <= 400 ? bpm : 0;
        }
    }
    return 0;
}

std::shared_ptr<AudioClip> probeVorbis(std::ifstream& in, uint64_t fileSize, std::string name,
                                       std::string& error) {
    // The first page carries only the identification header: "\x01vorbis", version, channels, rate.
    const auto first = readSome(in, 0, 27 + 255 + 30);
    if (!oggPageAt(first, 0)) return refuse(error, "not an Ogg file");
    const size_t packet = 27 + first[26];
    if (packet + 16 > first.size() || first[packet] != 1 ||
        !std::equal(first.begin() + long(packet) + 1, first.begin() + long(packet) + 7,
                    reinterpret_cast<const uint8_t*>("vorbis")))
        return refuse(error, "not an Ogg Vorbis stream");
    const uint32_t channels = first[packet + 11], rate = readLe(first, packet + 12, 4);
    if (channels < 1 || channels > kMaxChannels) return refuse(error, "unsupported channel count");
    if (rate < 1 || rate > kMaxSampleRate) return refuse(error, "unsupported sample rate");
    // The last page's granule position is the stream's length in frames. Pages are at most 65307 bytes.
    const uint64_t tail = std::min<uint64_t>(fileSize, 65536 + 27);
    const auto end = readSome(in, fileSize - tail, size_t(tail));
    uint64_t frames = 0;
    for (size_t at = end.size() >= 27 ? end.size() - 27 : 0;; --at) {
        if (oggPageAt(end, at) && (end[at + 5] & 4)) {  // the end-of-stream page
            for (int i = 0; i < 8; ++i) frames |= uint64_t(end[at + 6 + size_t(i)]) << (8 * i);
            break;
        }
        if (at == 0) break;
    }
    if (frames == 0 || frames > uint64_t(rate) * 3600)
        return refuse(error, "the Ogg stream has no proper end");
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->encoding = AudioClip::Encoding::Vorbis;
    clip->channels = int(channels);
    clip->sampleRate = int(rate);
    clip->fileFrames = size_t(frames);
    clip->tempo = vorbisTempo(in, first);
    return clip;
}

}  // namespace

std::shared_ptr<AudioClip> probeClipFile(const std::filesystem::path& file, std::string name,
                                         std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(file, ec);
    if (!in || ec) return refuse(error, "no such resource");
    const auto magic = readSome(in, 0, 4);
    auto clip = magic.size() == 4 && tagIs(magic, 0, "OggS") ? probeVorbis(in, size, std::move(name), error)
                                                             : probeWav(in, size, std::move(name), error);
    if (clip) clip->file = file;
    return clip;
}

std::shared_ptr<AudioClip> loadClip(Engine& engine, std::string_view nameOrPath, std::string& error) {
    std::string path(nameOrPath);
    std::optional<std::filesystem::path> file;
    if (path.find('/') == std::string::npos && path.find('.') == std::string::npos) {
        for (const char* ext : {".ogg", ".wav"})
            if ((file = engine.resources().locate("audio/" + path + ext))) {
                path = "audio/" + path + ext;
                break;
            }
    } else if (!(file = engine.resources().locate(path))) {
        // A sound named with its extension may ship in the other codec (the page carries its effects
        // as Ogg): "audio/se06.wav" is found as "audio/se06.ogg", and the other way round.
        for (auto [from, to] : {std::pair{".wav", ".ogg"}, std::pair{".ogg", ".wav"}})
            if (path.ends_with(from)) {
                const std::string other = path.substr(0, path.size() - 4) + to;
                if ((file = engine.resources().locate(other))) path = other;
                break;
            }
    }
    if (!file) return refuse(error, "no such resource");
    std::string name = resourceStem(path);
    if (auto clip = probeClipFile(*file, name, error)) return clip;
    // The sound is there but damaged: said once, and it stays silent (a clip of no length) so that
    // everything naming it still loads and plays on.
    engine.tellContentProblem("cannot play " + path + ": " + error + "; it stays silent");
    error.clear();
    auto silent = std::make_shared<AudioClip>();
    silent->name = std::move(name);
    return silent;
}

std::shared_ptr<AudioClip> AssetKind<AudioClip>::load(Engine& engine, const nlohmann::json& ref,
                                                      std::string& error) {
    for (auto& [k, v] : ref.items())
        if (k != "clip") return refuse(error, "bad clip option \"" + k + "\"");
    return loadClip(engine, ref["clip"].get<std::string>(), error);
}

std::shared_ptr<AudioClip> AssetKind<AudioClip>::standIn(Engine& engine, const nlohmann::json& ref,
                                                         const std::string& error) {
    auto clip = std::make_shared<AudioClip>();
    if (ref.contains("clip") && ref["clip"].is_string())
        clip->name = resourceStem(ref["clip"].get<std::string>());
    // By name, not by the path as written: "audio/se06.wav" and "se06" are one sound, told once.
    engine.tellContentProblem("cannot play " + clip->name + ": " + (error.empty() ? "not loaded" : error) +
                              "; it stays silent");
    return clip;
}

}  // namespace tamago
