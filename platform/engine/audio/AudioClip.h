// Audio clips: 16-bit PCM sound held in memory, read from the engine's WAV files, and the asset
// reference {"clip": "audio/se06.wav"} (or {"clip": "se06"}, looked up in resources/audio/).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Assets.h"

namespace tamago {

class Engine;

struct AudioClip {
    std::string name;  // the file name without folder and extension: "se06"
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved when there is more than one channel

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    // Seconds.
    double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
};

template <>
struct AssetKind<AudioClip> {
    static constexpr const char* key = "clip";
    // {"clip": "audio/se06.wav"} or {"clip": "se06"}.
    static std::shared_ptr<AudioClip> load(Engine& engine, const nlohmann::json& ref, std::string& error);
};

// Reads a RIFF/WAVE file of 16-bit PCM. Anything else, or a file whose chunks run past its end, is
// refused with `error` set.
std::shared_ptr<AudioClip> parseWav(std::span<const uint8_t> bytes, std::string name, std::string& error);

// A clip by resource path ("audio/se06.wav") or by bare name ("se06" → "audio/se06.wav").
std::shared_ptr<AudioClip> loadClip(Engine& engine, std::string_view nameOrPath, std::string& error);

}  // namespace tamago
