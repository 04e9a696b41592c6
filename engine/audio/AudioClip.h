// Audio clips and the asset reference {"clip": "audio/se06.wav"} (or {"clip": "se06"}, looked up in
// resources/audio/ as .ogg, then .wav). Loading a clip reads only its file's header: the length is
// known at once, the sound itself is read when it is first played. Effects are 16-bit PCM WAV, read
// into memory on first use; music is Ogg Vorbis, which the sound backend streams from its file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/internal/Assets.h"

namespace tamago {

class Engine;

struct AudioClip {
    enum class Encoding { Pcm, Vorbis };

    std::string name;  // the file name without folder and extension: "se06"
    int sampleRate = 44100;
    int channels = 1;
    // Interleaved when there is more than one channel. A clip made in memory holds its sound here; one
    // loaded from a WAV file gets it on the first call of pcm().
    std::vector<int16_t> samples;

    Encoding encoding = Encoding::Pcm;
    std::filesystem::path file;  // the file behind a loaded clip
    size_t fileFrames = 0;       // its length in frames, from the header
    size_t dataOffset = 0;       // WAV: where the sample data starts in the file
    double tempo = 0;            // a tune's beats per minute, four to the bar, from its file (0: unknown)

    size_t frames() const;
    // Seconds.
    double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
    // The PCM samples, read from the file the first time they are asked for. Empty for a Vorbis clip
    // (its backend decodes the file) and when the file has gone or changed under the game.
    const std::vector<int16_t>& pcm() const;

  private:
    mutable std::vector<int16_t> read_;
    mutable bool triedRead_ = false;
};

template <>
struct AssetKind<AudioClip> {
    static constexpr const char* key = "clip";
    // {"clip": "audio/se06.wav"} or {"clip": "se06"}.
    static std::shared_ptr<AudioClip> load(Engine& engine, const nlohmann::json& ref, std::string& error);
    // In place of a sound the resource folder lacks (`error` says why load gave none): a silent clip of
    // its name and no length, told once a run by that name however many files name it, so one missing
    // sound never keeps a scene from loading.
    static std::shared_ptr<AudioClip> standIn(Engine& engine, const nlohmann::json& ref,
                                              const std::string& error);
};

// Reads a RIFF/WAVE file of 16-bit PCM. Anything else, or a file whose chunks run past its end, is
// refused with `error` set.
std::shared_ptr<AudioClip> parseWav(std::span<const uint8_t> bytes, std::string name, std::string& error);

// The clip in a file, from its header only: a 16-bit PCM WAV (checked as parseWav checks it) or an
// Ogg Vorbis stream (rate and channels from its first page, the length from the last page's position).
std::shared_ptr<AudioClip> probeClipFile(const std::filesystem::path& file, std::string name,
                                         std::string& error);

// A clip by resource path ("audio/se06.wav", found as audio/se06.ogg when only that is there) or by
// bare name ("se06" → "audio/se06.ogg" or .wav).
// None when there is no such resource; a damaged one is told once (Engine::tellContentProblem) and
// loads as a silent clip of no length.
std::shared_ptr<AudioClip> loadClip(Engine& engine, std::string_view nameOrPath, std::string& error);

}  // namespace tamago
