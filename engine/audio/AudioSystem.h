// The audio system: owns the mixer, drives a device, keeps every source's gain current each frame
// and advances the device's clock by real time (sound does not follow the time scale).
#pragma once

#include <memory>

#include "engine/Engine.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"

namespace tamago {

class Registry;

class AudioSystem : public EngineSystem {
  public:
    // Without a device it runs on a null device of its own. Destroy it before its engine.
    AudioSystem(Engine& engine, AudioDevice* device);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Back from the background, the music fades in over this long (real time) rather than resuming
    // mid-phrase at full level.
    static constexpr double kResumeFadeSeconds = 0.25;

    AudioMixer& mixer() { return mixer_; }
    AudioDevice& device() { return *device_; }
    // The music's share of its gain while it fades in after a return from the background (1 otherwise).
    float musicFade() const { return musicFade_; }

    void beforeUpdate(Engine& engine) override;
    void afterFrame(Engine& engine) override;
    void onAppPause(Engine& engine, bool paused) override;

  private:
    Engine& engine_;
    std::unique_ptr<AudioDevice> owned_;
    AudioDevice* device_;
    AudioMixer mixer_;
    float musicFade_ = 1;
    bool paused_ = false;
};

// Registers the clip loader, then creates the system and hooks it into the engine (as the services
// AudioSystem and AudioMixer). Keep the answer alive while the engine runs.
std::unique_ptr<AudioSystem> installAudio(Engine& engine, AudioDevice* device);

void registerAudioKinds(Registry& registry);

}  // namespace tamago
