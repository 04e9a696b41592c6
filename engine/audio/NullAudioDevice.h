// The silent backend. It keeps the same books as a real one: each voice holds a channel until its
// clip's length has passed in real time (looping voices until stopped), so "is playing" and busy
// channels behave alike with or without a sound card. Real backends build on it through the
// channel hooks.
#pragma once

#include <vector>

#include "engine/audio/AudioDevice.h"

namespace tamago {

class NullAudioDevice : public AudioDevice {
  public:
    static constexpr int kDefaultChannels = 24;
    static constexpr int kDefaultMusicChannels = 2;

    // The first `musicChannels` of `channels` are kept for music requests.
    explicit NullAudioDevice(int channels = kDefaultChannels, int musicChannels = kDefaultMusicChannels);

    Voice play(const PlayRequest& request) override;
    void stop(Voice voice) override;
    bool isPlaying(Voice voice) const override;
    void setGain(Voice voice, float gain) override;
    double position(Voice voice) const override;
    void update(double seconds) override;
    void endFrame() override;
    // Pausing ends one-shot voices and holds looping ones.
    void setPaused(bool paused) override;
    int channelCount() const override { return int(slots_.size()); }
    int busyChannels() const override;
    const char* name() const override { return "null"; }

    // The channel a voice sounds on, or -1.
    int channelOf(Voice voice) const;
    bool paused() const { return paused_; }

  protected:
    virtual void startChannel(int /*channel*/, const PlayRequest& /*request*/) {}
    virtual void stopChannel(int /*channel*/) {}
    virtual void gainChannel(int /*channel*/, float /*gain*/) {}
    virtual void pauseChannels(bool /*paused*/) {}

  private:
    struct Slot {
        Voice voice = kNoVoice;
        double length = 0;
        double elapsed = 0;
        bool loop = false;
        // A sound asked for in a frame starts with that frame's sound, wherever in the frame it was
        // asked: time the clock gave it in its first frame (played before the update) is not heard.
        bool fresh = false;
        double unheard = 0;
    };
    bool busy(const Slot& s) const { return s.voice != kNoVoice && (s.loop || s.elapsed < s.length); }
    int freeChannel(bool music) const;

    std::vector<Slot> slots_;
    int musicChannels_;
    Voice nextVoice_ = 1;
    bool paused_ = false;
};

}  // namespace tamago
