// What the engine asks of a sound backend: start a clip on a free channel, stop it, ask whether it
// still sounds, change its gain. Voices are numbers that never repeat; 0 is "no voice".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace tamago {

using Voice = uint64_t;
constexpr Voice kNoVoice = 0;

struct PlayRequest {
    std::shared_ptr<const AudioClip> clip;
    float gain = 1;  // final gain: source volume × its group's gain × Master's gain
    bool loop = false;
    bool music = false;  // routed to the BGM group: may use the channels kept for music
    double startAt = 0;  // seconds into the clip where it starts (music only; effects start at 0)
    std::string source;  // path of the scene object that asked, for recordings and logs
};

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // kNoVoice when every channel the request may use is busy (the sound is not played).
    virtual Voice play(const PlayRequest& request) = 0;
    virtual void stop(Voice voice) = 0;
    virtual bool isPlaying(Voice voice) const = 0;
    virtual void setGain(Voice voice, float gain) = 0;
    // Where a voice is in its clip, in seconds (round its length for a loop); 0 when it does not play.
    virtual double position(Voice /*voice*/) const { return 0; }
    // Advances playback by `seconds` of real (unscaled) time; called once per frame.
    virtual void update(double seconds) = 0;
    // The app went to the background (true) or came back.
    virtual void setPaused(bool paused) = 0;
    // The frame's sound requests are all in (called last in every frame). A device that renders in
    // step with the frames, as a recording does, mixes the frame's sound here.
    virtual void endFrame() {}

    virtual int channelCount() const = 0;
    virtual int busyChannels() const = 0;
    bool allChannelsBusy() const { return busyChannels() >= channelCount(); }
    virtual const char* name() const = 0;
};

}  // namespace tamago
