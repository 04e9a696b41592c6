// SDL_mixer backend: 44.1 kHz stereo, 512-frame buffer, 24 channels of which the first two carry
// music. Effects are loaded from their files and converted to the device format on first play, then
// kept while the clip lives; Vorbis music is streamed from its file (one tune at a time).
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/engine/audio/NullAudioDevice.h"

namespace tamago {
namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 512;
constexpr int kChannels = 24;
constexpr int kMusicChannels = 2;

void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The clip as WAV bytes, so that SDL_mixer converts it to the device's format itself.
std::vector<uint8_t> wavImage(const AudioClip& clip) {
    const std::vector<int16_t>& samples = clip.pcm();
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    const uint32_t channels = uint32_t(clip.channels), rate = uint32_t(clip.sampleRate);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string_view("RIFF")) out.push_back(uint8_t(c));
    putLe(out, 36 + dataBytes, 4);
    for (char c : std::string_view("WAVEfmt ")) out.push_back(uint8_t(c));
    putLe(out, 16, 4);
    putLe(out, 1, 2);
    putLe(out, channels, 2);
    putLe(out, rate, 4);
    putLe(out, rate * channels * 2, 4);
    putLe(out, channels * 2, 2);
    putLe(out, 16, 2);
    for (char c : std::string_view("data")) out.push_back(uint8_t(c));
    putLe(out, dataBytes, 4);
    for (int16_t s : samples) putLe(out, uint16_t(s), 2);
    return out;
}

int mixVolume(float gain) {
    return int(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The sound library below SDL prints its own multi-line complaints while it probes for a device; the
// game says in one line what it could not open, so those are held back while the device opens.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

// Opens the sound device; the first failure of the process is told once on stderr.
bool openMixer() {
    static bool reported = false;
    auto silent = [](const char* what) {
        if (!reported)
            std::fprintf(stderr, "tamago: no sound device (%s: %s); running silent\n", what, SDL_GetError());
        reported = true;
        return false;
    };
    int initFailed = 0, openFailed = 0;
    {
        QuietStderr quiet;
        initFailed = SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (!initFailed) openFailed = Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kBufferFrames);
    }
    if (initFailed != 0) return silent("audio");
    if (openFailed != 0) return silent("mixer");  // the subsystem stays up, as when a device closes
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kMusicChannels);
    return true;
}

// The device opens once the first frame is out (at its second update) or with the first sound played,
// whichever comes first, not at start: the first frame never waits for the sound system's probing. Until
// then, and for good when it cannot open, it keeps the null device's books, so what plays and for how long is
// the same with or without sound.
class SdlAudioDevice : public NullAudioDevice {
  public:
    SdlAudioDevice() : NullAudioDevice(kChannels, kMusicChannels) {}
    ~SdlAudioDevice() override {
        if (!open_) return;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [clip, entry] : chunks_) Mix_FreeChunk(entry.chunk);
        if (music_) Mix_FreeMusic(music_);
        Mix_CloseAudio();
        // The audio subsystem stays up: shutting it down joins SDL's device-watching thread, which
        // sleeps in 100 ms steps, and would hold up the program's exit by as much.
    }
    const char* name() const override { return "sdl"; }
    void update(double seconds) override {
        NullAudioDevice::update(seconds);
        if (!tried_ && ++updates_ >= 2) open();
    }

  protected:
    void startChannel(int channel, const PlayRequest& request) override {
        if (!tried_) open();
        if (!open_) return;
        if (request.music && request.clip->encoding == AudioClip::Encoding::Vorbis) {
            stream(channel, request);
            return;
        }
        Mix_Chunk* chunk = chunkFor(request.clip);
        if (!chunk) return;  // booked all the same, so the game's decisions do not change
        Mix_Volume(channel, mixVolume(request.gain));
        Mix_PlayChannel(channel, chunk, request.loop ? -1 : 0);
    }
    void stopChannel(int channel) override {
        if (!open_) return;
        if (channel == streamChannel_) {
            Mix_HaltMusic();
            streamChannel_ = -1;
            return;
        }
        Mix_HaltChannel(channel);
    }
    void gainChannel(int channel, float gain) override {
        if (!open_) return;
        if (channel == streamChannel_)
            Mix_VolumeMusic(mixVolume(gain));
        else
            Mix_Volume(channel, mixVolume(gain));
    }
    void pauseChannels(bool paused) override {
        if (!open_) return;
        if (paused) {
            Mix_Pause(-1);
            Mix_PauseMusic();
        } else {
            Mix_Resume(-1);
            Mix_ResumeMusic();
        }
    }

  private:
    struct Entry {
        std::weak_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };

    // The tune plays from its file as SDL_mixer's music stream, which loops on the sample. A second tune
    // takes the stream over from the first.
    void stream(int channel, const PlayRequest& request) {
        if (streamClip_.lock() != request.clip) {
            Mix_HaltMusic();
            if (music_) Mix_FreeMusic(music_);
            music_ = Mix_LoadMUS(request.clip->file.string().c_str());
            streamClip_ = request.clip;
        }
        if (!music_) return;
        Mix_VolumeMusic(mixVolume(request.gain));
        if (Mix_PlayMusic(music_, request.loop ? -1 : 1) == 0) streamChannel_ = channel;
    }

    Mix_Chunk* chunkFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = chunks_.find(clip.get());
        if (it != chunks_.end()) {
            if (it->second.clip.lock() == clip) return it->second.chunk;
            Mix_FreeChunk(it->second.chunk);  // a clip that died left its address to this one
            chunks_.erase(it);
        }
        forgetDeadClips();
        Mix_Chunk* chunk = nullptr;
        if (!clip->file.empty() && clip->samples.empty()) {
            chunk = Mix_LoadWAV(clip->file.string().c_str());  // SDL reads and converts the file itself
        } else {
            const auto bytes = wavImage(*clip);
            chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        }
        if (!chunk) return nullptr;
        chunks_[clip.get()] = {clip, chunk};
        return chunk;
    }

    // Frees the converted sound of clips nobody holds any more, unless a channel still plays it.
    void forgetDeadClips() {
        for (auto it = chunks_.begin(); it != chunks_.end();) {
            bool inUse = false;
            for (int ch = 0; ch < kChannels && !inUse; ++ch)
                inUse = Mix_Playing(ch) && Mix_GetChunk(ch) == it->second.chunk;
            if (it->second.clip.expired() && !inUse) {
                Mix_FreeChunk(it->second.chunk);
                it = chunks_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::unordered_map<const AudioClip*, Entry> chunks_;
    Mix_Music* music_ = nullptr;
    std::weak_ptr<const AudioClip> streamClip_;
    int streamChannel_ = -1;  // the booked channel whose voice is the stream
    void open() {
        tried_ = true;
        open_ = openMixer();
    }

    bool tried_ = false, open_ = false;
    int updates_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudio() {
    return std::make_unique<SdlAudioDevice>();
}

}  // namespace tamago
