// SDL_mixer backend: 44.1 kHz stereo in floats, 512-frame buffer, 24 channels of which the first two
// carry music. Effects are loaded from their files and converted to the device format on first play,
// then kept while the clip lives; Vorbis music is decoded from its file as the mixer asks for it, one
// stream on each music channel, so two tunes sound together while one crosses into the other. The
// mixer mixes in floats, so sounds that meet above full scale keep their shape until the master
// limiter (a post-mix stage) brings them under its ceiling.
//
// Recording (--audio-out) runs the same mixer on SDL's file-writing driver, in step with the frames:
// the mix buffer is one frame's worth (735 frames at 60 per second), what the game asks of the mixer
// during a frame is queued and applied by the mixing thread between buffers, and the frame waits until
// its buffer has been mixed, limited and kept. So frame F's sound starts at sample (F − 1) × 735 of
// the file, whatever the machine's speed.
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/Files.h"
#include "engine/audio/MasterLimiter.h"
#include "engine/audio/NullAudioDevice.h"

namespace tamago {
namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 512;
constexpr int kChannels = 24;
constexpr int kMusicChannels = 2;
constexpr int kFrameRate = 60;  // the engine's fixed step, which a recording follows
constexpr int kRecordBufferFrames = kRate / kFrameRate;

void putLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// 16-bit PCM samples, interleaved over `channels`, as the bytes of a WAV file.
std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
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

// The clip as WAV bytes, so that SDL_mixer converts it to the device's format itself.
std::vector<uint8_t> wavImage(const AudioClip& clip) {
    return wavBytes(clip.pcm(), uint32_t(clip.channels), uint32_t(clip.sampleRate));
}

int mixVolume(float gain) {
    return int(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Why libvorbisfile would not open or read a file, in words.
const char* vorbisError(int code) {
    switch (code) {
        case OV_EREAD:
            return "the file could not be read";
        case OV_ENOTVORBIS:
            return "not an Ogg Vorbis stream";
        case OV_EVERSION:
            return "a Vorbis version this decoder does not know";
        case OV_EBADHEADER:
            return "a damaged Vorbis header";
        case OV_EFAULT:
            return "the decoder failed";
        case OV_ENOSEEK:
            return "the file cannot be sought in";
        case OV_EINVAL:
            return "the place sought is outside the tune";
        default:
            return "the Vorbis decoder refused it";
    }
}

// One tune decoded from its file while it plays, converted (rate and channels) to the mixer's format
// by an SDL audio stream, looping on the sample when asked. It adds itself into the mixer's buffer at
// its gain, which glides from one buffer's value to the next so that fades do not step.
class TuneStream {
  public:
    // None, with `error` set, when the file cannot be opened, is not Vorbis or cannot be sought in.
    static std::unique_ptr<TuneStream> open(const std::string& path, double startAt, bool loop, int rate,
                                            float gain, std::string& error) {
        auto tune = std::unique_ptr<TuneStream>(new TuneStream(loop, gain));
        if (const int code = ov_fopen(path.c_str(), &tune->file_); code != 0) {
            error = vorbisError(code);
            return nullptr;
        }
        tune->opened_ = true;
        const vorbis_info* info = ov_info(&tune->file_, -1);
        const ogg_int64_t total = ov_pcm_total(&tune->file_, -1);
        if (!info || info->channels < 1 || info->channels > 2 || total <= 0) {
            error = "a tune of other than one or two channels, or of no length";
            return nullptr;
        }
        tune->channels_ = info->channels;
        tune->convert_ =
            SDL_NewAudioStream(AUDIO_F32SYS, Uint8(info->channels), int(info->rate), AUDIO_F32SYS, 2, rate);
        if (!tune->convert_) {
            error = SDL_GetError();
            return nullptr;
        }
        const auto at = ogg_int64_t(std::llround(std::max(startAt, 0.0) * double(info->rate))) % total;
        if (const int code = at > 0 ? ov_pcm_seek(&tune->file_, at) : 0; code != 0) {
            error = vorbisError(code);
            return nullptr;
        }
        return tune;
    }
    ~TuneStream() {
        if (convert_) SDL_FreeAudioStream(convert_);
        if (opened_) ov_clear(&file_);
    }
    TuneStream(const TuneStream&) = delete;
    TuneStream& operator=(const TuneStream&) = delete;

    void setGain(float gain) { target_ = gain; }
    bool ended() const { return ended_; }

    // Adds the next `frames` stereo frames of the tune into `out`. At its end a one-shot tune adds
    // silence from then on; a loop goes on from its first sample.
    void mixInto(float* out, int frames) {
        if (buffer_.size() < size_t(frames) * 2) buffer_.resize(size_t(frames) * 2);
        const int bytes = frames * 8;
        while (!ended_ && SDL_AudioStreamAvailable(convert_) < bytes) decodeSome();
        const int got = SDL_AudioStreamGet(convert_, buffer_.data(), bytes) / 8;
        const float from = gain_, step = got > 0 ? (target_ - gain_) / float(got) : 0.0f;
        for (int f = 0; f < got; ++f) {
            const float g = from + step * float(f + 1);
            out[2 * f] += buffer_[2 * size_t(f)] * g;
            out[2 * f + 1] += buffer_[2 * size_t(f) + 1] * g;
        }
        gain_ = target_;
    }

  private:
    TuneStream(bool loop, float gain) : loop_(loop), gain_(gain), target_(gain) {}

    // Decodes a piece of the tune into the converter. A damaged piece is skipped; a file that gives no
    // sound from its start either (or cannot go back to it) ends, so a bad file cannot hold the mixer.
    void decodeSome() {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&file_, &pcm, 1024, &section);
        if (n > 0) {
            silentReads_ = 0;
            const vorbis_info* info = ov_info(&file_, section);
            const int channels = info ? info->channels : channels_;
            if (channels != channels_) {  // a chained stream of another shape: the tune ends there
                finish();
                return;
            }
            interleaved_.resize(size_t(n) * size_t(channels));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) interleaved_[size_t(i * channels + c)] = pcm[c][i];
            SDL_AudioStreamPut(convert_, interleaved_.data(), int(interleaved_.size() * sizeof(float)));
            return;
        }
        if (++silentReads_ > 64) {
            finish();
            return;
        }
        if (n == 0 && (!loop_ || ov_pcm_seek(&file_, 0) != 0)) finish();
    }
    void finish() {
        ended_ = true;
        SDL_AudioStreamFlush(convert_);
    }

    OggVorbis_File file_{};
    bool opened_ = false;
    SDL_AudioStream* convert_ = nullptr;
    int channels_ = 2;
    bool loop_;
    bool ended_ = false;
    int silentReads_ = 0;
    float gain_, target_;
    std::vector<float> interleaved_, buffer_;
};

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

// Opens the sound device; the first failure of the process is told once on stderr. A recording opens
// SDL's file-writing driver, writing nowhere and never waiting: the post-mix stage keeps the sound.
bool openMixer(bool recording) {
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
        if (recording) {
            SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
            SDL_setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
            SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);
        }
        initFailed = SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (!initFailed)
            openFailed =
                Mix_OpenAudio(kRate, AUDIO_F32SYS, 2, recording ? kRecordBufferFrames : kBufferFrames);
    }
    if (initFailed != 0) return silent("audio");
    if (openFailed != 0) return silent("mixer");  // the subsystem stays up, as when a device closes
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kMusicChannels);
    return true;
}

// Writes a 16-bit stereo WAV through a temporary file renamed over the target, so a reader never sees
// half a file. Empty on success, otherwise why not.
std::string writeStereoWav(const std::string& path, const std::vector<int16_t>& samples) {
    const std::vector<uint8_t> out = wavBytes(samples, 2, kRate);
    const std::string temp = path + ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) return "cannot write the audio file " + path;
        file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        file.flush();
        if (!file) {
            std::remove(temp.c_str());
            return "cannot write the audio file " + path;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return "cannot write the audio file " + path;
    }
    return {};
}

int16_t toPcm16(float v) {
    return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// The device opens once the first frame is out (at its second update) or with the first sound played,
// whichever comes first, not at start: the first frame never waits for the sound system's probing. Until
// then, and for good when it cannot open, it keeps the null device's books, so what plays and for how long is
// the same with or without sound. A recording device opens at once.
class SdlAudioDevice : public NullAudioDevice {
  public:
    explicit SdlAudioDevice(std::string recordTo = {})
        : NullAudioDevice(kChannels, kMusicChannels), recordTo_(std::move(recordTo)) {
        if (recording()) open();
    }
    ~SdlAudioDevice() override {
        if (!open_) return;
        release();
        closeMixer();
        // The audio subsystem stays up: shutting it down joins SDL's device-watching thread, which
        // sleeps in 100 ms steps, and would hold up the program's exit by as much.
    }
    const char* name() const override { return recording() ? "sdl-record" : "sdl"; }
    bool recording() const { return !recordTo_.empty(); }
    bool opened() const { return open_; }
    void update(double seconds) override {
        NullAudioDevice::update(seconds);
        if (!tried_ && ++updates_ >= 2) open();
        // A tune that was still on its way starts when it has arrived.
        if (awaited_ && !fileOnItsWay(awaited_->request.clip->file)) {
            const Awaited tune = *awaited_;
            run([this, tune] { stream(tune.channel, tune.request); });
        }
    }

    // A recording: hands this frame's mixer work to the mixing thread and waits for the frame's sound.
    void endFrame() override {
        NullAudioDevice::endFrame();
        if (!recording() || !open_) return;
        std::unique_lock lock(sync_);
        if (released_) return;
        submitted_.insert(submitted_.end(), std::make_move_iterator(queued_.begin()),
                          std::make_move_iterator(queued_.end()));
        queued_.clear();
        haveWork_ = true;
        ++framesAsked_;
        wake_.notify_all();
        // The mixing thread answers within a buffer; one that has stopped must not hang the run.
        if (!wake_.wait_for(lock, std::chrono::seconds(10),
                            [this] { return framesMixed_ >= framesAsked_; })) {
            stalled_ = true;
            released_ = true;
            framesMixed_ = framesAsked_;
            wake_.notify_all();
        }
    }

    // Stops the mixing thread's waiting, then writes what was recorded (with the limiter's last
    // look-ahead flushed out). Empty when the file was written.
    std::string finish() {
        if (!recording()) return {};
        if (!open_) return "no sound device for the audio file " + recordTo_;
        release();
        closeMixer();  // the mixing thread ends; what it left is ours
        if (stalled_) return "the mixer stopped mixing; the audio file " + recordTo_ + " was not written";
        std::vector<float> tail(size_t(limiter_.latencyFrames()) * 2, 0.0f);
        limiter_.process(tail.data(), size_t(limiter_.latencyFrames()));
        keep(tail.data(), size_t(limiter_.latencyFrames()));
        return writeStereoWav(recordTo_, recorded_);
    }

  protected:
    void startChannel(int channel, const PlayRequest& request) override {
        if (!tried_) open();
        if (!open_) return;
        if (awaited_ && awaited_->channel == channel) awaited_.reset();
        run([this, channel, request] {
            if (request.music && request.clip->encoding == AudioClip::Encoding::Vorbis) {
                stream(channel, request);
                return;
            }
            endStream(channel);  // a music channel may also carry a clip in memory
            Mix_Chunk* chunk = chunkFor(request.clip);
            if (!chunk) return;  // booked all the same, so the game's decisions do not change
            Mix_Volume(channel, mixVolume(request.gain));
            Mix_PlayChannel(channel, chunk, request.loop ? -1 : 0);
        });
    }
    void stopChannel(int channel) override {
        if (awaited_ && awaited_->channel == channel) awaited_.reset();
        if (!open_) return;
        run([this, channel] {
            endStream(channel);
            Mix_HaltChannel(channel);
        });
    }
    void gainChannel(int channel, float gain) override {
        if (awaited_ && awaited_->channel == channel) awaited_->request.gain = gain;
        if (!open_) return;
        run([this, channel, gain] {
            {
                std::lock_guard lock(tunes_);
                if (auto& tune = streams_[size_t(channel)]) {
                    tune->setGain(std::clamp(gain, 0.0f, 1.0f));
                    return;
                }
            }
            Mix_Volume(channel, mixVolume(gain));
        });
    }
    void pauseChannels(bool paused) override {
        if (!open_) return;
        run([this, paused] {
            {
                std::lock_guard lock(tunes_);
                tunesPaused_ = paused;
            }
            if (paused)
                Mix_Pause(-1);
            else
                Mix_Resume(-1);
        });
    }

  private:
    struct Entry {
        std::weak_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };

    // A window applies the mixer work at once; a recording queues it for the mixing thread.
    void run(std::function<void()> work) {
        if (recording())
            queued_.push_back(std::move(work));
        else
            work();
    }

    // On the mixing thread, before the channels are mixed in: the tunes, into the cleared buffer.
    static void mixTunes(void* self, Uint8* stream, int bytes) {
        auto& device = *static_cast<SdlAudioDevice*>(self);
        std::lock_guard lock(device.tunes_);
        if (device.tunesPaused_) return;
        for (auto& tune : device.streams_)
            if (tune) tune->mixInto(reinterpret_cast<float*>(stream), bytes / 8);
    }

    static void postMix(void* self, Uint8* stream, int bytes) {
        static_cast<SdlAudioDevice*>(self)->afterMix(reinterpret_cast<float*>(stream), size_t(bytes) / 8);
    }

    // On the mixing thread, with the mixer locked: the master stage, and for a recording the hand-over
    // with the frame loop. The first buffer of a recording comes before any frame and is not kept.
    void afterMix(float* samples, size_t frames) {
        if (!recording()) {
            limiter_.process(samples, frames);
            return;
        }
        std::vector<std::function<void()>> work;
        {
            std::unique_lock lock(sync_);
            if (released_) return;
            if (started_) {
                limiter_.process(samples, frames);
                keep(samples, frames);
                ++framesMixed_;
                wake_.notify_all();
            }
            wake_.wait(lock, [this] { return haveWork_ || released_; });
            if (released_) return;
            work.swap(submitted_);
            haveWork_ = false;
            started_ = true;
        }
        for (auto& w : work) w();
    }

    // The limited sound, less the limiter's delay at the start, so that it lines up with the frames.
    void keep(const float* samples, size_t frames) {
        for (size_t f = 0; f < frames; ++f) {
            if (toSkip_ > 0) {
                --toSkip_;
                continue;
            }
            recorded_.push_back(toPcm16(samples[f * 2]));
            recorded_.push_back(toPcm16(samples[f * 2 + 1]));
        }
    }

    // Stops every voice, gives the sounds back and closes the device: once, whether a recording's
    // finish or the destructor comes first (each released the mixing thread before).
    void closeMixer() {
        Mix_HaltChannel(-1);
        Mix_HookMusic(nullptr, nullptr);
        Mix_SetPostMix(nullptr, nullptr);
        for (auto& [clip, entry] : chunks_) Mix_FreeChunk(entry.chunk);
        chunks_.clear();
        for (int ch = 0; ch < kChannels; ++ch) endStream(ch);
        Mix_CloseAudio();
        open_ = false;
    }

    // Lets a waiting mixing thread go for good (before the device closes) and any waiting frame too.
    void release() {
        std::lock_guard lock(sync_);
        released_ = true;
        framesMixed_ = framesAsked_;
        wake_.notify_all();
    }

    // The tune plays from its file on its channel's stream (opened and sought here, outside the mixing
    // thread's lock); a tune already on that channel gives way to it.
    void stream(int channel, const PlayRequest& request) {
        awaited_.reset();
        // A tune still on its way (a page fetches the tunes after the title; until then its file holds
        // only the stream's headers) is no failure: it takes the channel when it has arrived.
        if (fileOnItsWay(request.clip->file)) {
            endStream(channel);
            awaited_ = Awaited{channel, request};
            return;
        }
        Mix_HaltChannel(channel);
        std::string error;
        std::unique_ptr<TuneStream> tune;
        if (rate_ > 0)
            tune = TuneStream::open(request.clip->file.string(), request.startAt, request.loop, rate_,
                                    std::clamp(request.gain, 0.0f, 1.0f), error);
        else
            error = "the mixer does not mix in stereo floats";
        if (!tune) refused(*request.clip, "tune", error.c_str());
        swapStream(channel, tune);
    }
    // Takes the channel's tune off the mixer (closing its file outside the mixing thread's lock).
    void endStream(int channel) {
        std::unique_ptr<TuneStream> none;
        swapStream(channel, none);
    }
    void swapStream(int channel, std::unique_ptr<TuneStream>& tune) {
        if (channel < 0 || channel >= kChannels) return;
        std::lock_guard lock(tunes_);
        streams_[size_t(channel)].swap(tune);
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
        if (!chunk) {
            refused(*clip, "sound", Mix_GetError());
            return nullptr;
        }
        chunks_[clip.get()] = {clip, chunk};
        return chunk;
    }

    // The mixer would not load a clip: one line a run for each, naming the file (as the resource folder
    // names it, "audio/bgm02.ogg") and the mixer's reason; the booked voice plays on in silence.
    void refused(const AudioClip& clip, const char* what, const char* why) {
        const std::string name = clip.file.empty()
                                     ? clip.name
                                     : (clip.file.parent_path().filename() / clip.file.filename()).string();
        if (!refused_.insert(name).second) return;
        std::fprintf(stderr, "tamago: cannot play the %s %s: %s; it stays silent\n", what, name.c_str(), why);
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

    void open() {
        tried_ = true;
        open_ = openMixer(recording());
        if (!open_) return;
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        if (format != AUDIO_F32SYS || channels != 2) {
            // The mixer always answers the asked format (it converts for the card itself); a stage that
            // read anything else would make noise, so none is hooked in.
            std::fprintf(stderr, "tamago: the mixer opened as %d channels of format %#x; no limiter\n",
                         channels, unsigned(format));
            return;
        }
        limiter_ = MasterLimiter(rate);
        toSkip_ = size_t(limiter_.latencyFrames());
        rate_ = rate;
        Mix_HookMusic(&SdlAudioDevice::mixTunes, this);
        Mix_SetPostMix(&SdlAudioDevice::postMix, this);
    }

    std::unordered_map<const AudioClip*, Entry> chunks_;
    std::set<std::string> refused_;  // clips the mixer would not load, told once each
    // The tune asked for while its file was still on its way (a page fetches the tunes after the title).
    struct Awaited {
        int channel;
        PlayRequest request;
    };
    std::optional<Awaited> awaited_;
    // The tunes by channel (music has the first ones, but may spill over), shared with the mixing
    // thread under `tunes_`.
    std::mutex tunes_;
    std::unique_ptr<TuneStream> streams_[kChannels];
    bool tunesPaused_ = false;
    int rate_ = 0;  // the mixer's rate once it mixes in stereo floats

    bool tried_ = false, open_ = false;
    int updates_ = 0;
    MasterLimiter limiter_;

    // A recording's hand-over between the frame loop and the mixing thread.
    std::string recordTo_;
    std::vector<std::function<void()>> queued_;     // this frame's mixer work (frame loop only)
    std::vector<std::function<void()>> submitted_;  // handed over, waiting for the mixing thread
    std::mutex sync_;
    std::condition_variable wake_;
    bool haveWork_ = false, started_ = false, released_ = false, stalled_ = false;
    uint64_t framesAsked_ = 0, framesMixed_ = 0;
    size_t toSkip_ = 0;
    std::vector<int16_t> recorded_;
};

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudio() {
    return std::make_unique<SdlAudioDevice>();
}

std::unique_ptr<AudioDevice> openSdlAudioRecording(const std::string& path, std::string& error) {
    auto device = std::make_unique<SdlAudioDevice>(path);
    if (!device->opened()) {
        error = "cannot record the sound into " + path + ": the mixer did not open";
        return nullptr;
    }
    return device;
}

std::string finishSdlAudioRecording(AudioDevice& device) {
    auto* sdl = dynamic_cast<SdlAudioDevice*>(&device);
    return sdl ? sdl->finish() : std::string();
}

}  // namespace tamago
