// A device for tests: passes every call on to another device (a null device of its own unless one
// is given) and records each play and stop with the frame, clip, source, final gain and loop flag.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/NullAudioDevice.h"

namespace tamago {

class Engine;

struct AudioEvent {
    enum class Kind { Play, Stop };
    Kind kind = Kind::Play;
    uint64_t frame = 0;
    std::string clip;
    std::string source;
    float gain = 0;  // at the start for a play, the last one set for a stop
    bool loop = false;
    double startAt = 0;      // seconds into the clip, for a play
    Voice voice = kNoVoice;  // kNoVoice for a play refused because every channel was busy
};

class RecordingAudioDevice : public AudioDevice {
  public:
    explicit RecordingAudioDevice(const Engine& engine, AudioDevice* inner = nullptr);

    Voice play(const PlayRequest& request) override;
    void stop(Voice voice) override;
    bool isPlaying(Voice voice) const override { return inner_->isPlaying(voice); }
    void setGain(Voice voice, float gain) override;
    void update(double seconds) override { inner_->update(seconds); }
    void endFrame() override { inner_->endFrame(); }
    double position(Voice voice) const override { return inner_->position(voice); }
    void setPaused(bool paused) override { inner_->setPaused(paused); }
    int channelCount() const override { return inner_->channelCount(); }
    int busyChannels() const override { return inner_->busyChannels(); }
    const char* name() const override { return "recording"; }

    const std::vector<AudioEvent>& events() const { return events_; }
    std::vector<AudioEvent> plays() const;
    void clear() { events_.clear(); }
    // The gain last given to a voice that is still known; -1 for an unknown voice.
    float gainOf(Voice voice) const;

  private:
    struct Known {
        std::string clip, source;
        float gain;
        bool loop;
    };
    const Engine& engine_;
    std::unique_ptr<AudioDevice> owned_;
    AudioDevice* inner_;
    std::vector<AudioEvent> events_;
    std::map<Voice, Known> known_;
};

}  // namespace tamago
