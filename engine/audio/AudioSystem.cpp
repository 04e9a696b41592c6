// The audio system's frame work and the AudioSource kind.
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/Registry.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"

namespace tamago {

AudioSystem::AudioSystem(Engine& engine, AudioDevice* device) : engine_(engine), device_(device) {
    if (!device_) {
        owned_ = std::make_unique<NullAudioDevice>();
        device_ = owned_.get();
    }
    engine_.addSystem(this);
    engine_.setService<AudioSystem>(this);
    engine_.setService<AudioMixer>(&mixer_);
}

AudioSystem::~AudioSystem() {
    engine_.removeSystem(this);
    if (engine_.service<AudioSystem>() == this) {
        engine_.setService<AudioSystem>(nullptr);
        engine_.setService<AudioMixer>(nullptr);
    }
}

void AudioSystem::beforeUpdate(Engine& engine) {
    const double dt = engine.time().unscaledDeltaTime();
    device_->update(dt);
    if (!paused_ && musicFade_ < 1) musicFade_ = float(std::min(1.0, musicFade_ + dt / kResumeFadeSeconds));
}

void AudioSystem::afterFrame(Engine& engine) {
    for (const Engine::KindEntry& e : *engine.kindList<AudioSource>()) {
        auto* s = e.as<AudioSource>();
        if (s->voice_ == kNoVoice || s->removed()) continue;
        if (!s->isActiveAndEnabled()) {
            s->Stop();  // a disabled source, or one on an inactive object, falls silent
        } else if (device_->isPlaying(s->voice_)) {
            device_->setGain(s->voice_, s->finalGain());
        } else {
            s->voice_ = kNoVoice;
        }
    }
    device_->endFrame();
}

// Coming back, the music restarts silent and fades in from the next frame on: its voices are turned
// down before the device lets them play again.
void AudioSystem::onAppPause(Engine& engine, bool paused) {
    paused_ = paused;
    if (!paused) {
        musicFade_ = 0;
        engine.forEachComponent([this](Component& c) {
            auto* s = dynamic_cast<AudioSource*>(&c);
            if (s && s->voice_ != kNoVoice && s->isMusic()) device_->setGain(s->voice_, 0);
        });
    }
    device_->setPaused(paused);
}

std::unique_ptr<AudioSystem> installAudio(Engine& engine, AudioDevice* device) {
    return std::make_unique<AudioSystem>(engine, device);
}

void registerAudioKinds(Registry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("outputGroup", &AudioSource::outputGroup)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop);
}

}  // namespace tamago
