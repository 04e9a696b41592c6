// A scene component that plays one clip at a time, through a mixer group ("Master", "BGM", "SE").
#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace tamago {

class AudioSystem;

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;  // 0…1
    bool playOnAwake = true;
    std::string outputGroup = "Master";

    AudioSource() = default;
    // Copies the settings, not the sound that is playing.
    AudioSource(const AudioSource& other);

    // Starts the clip from its beginning (a sound already playing is stopped first). Does nothing
    // without a clip, without audio installed, or when every channel is busy.
    void Play();
    // The same from `seconds` into a music clip (round its length when it loops).
    void PlayFrom(double seconds);
    void Stop();
    // Where the sound is in its clip, in seconds; 0 when it does not play.
    double time() const;
    bool isPlaying() const;
    // volume × the group's gain × Master's gain (× the fade-in after a return from the background, for
    // music).
    float finalGain() const;
    // Routed to the music group (the BGM channels, the fade-in after the background).
    bool isMusic() const { return outputGroup == "BGM"; }
    Voice voice() const { return voice_; }

    void awake() override;
    void onDestroy() override;

  private:
    friend class AudioSystem;
    AudioSystem* system() const;

    Voice voice_ = kNoVoice;
};

}  // namespace tamago
