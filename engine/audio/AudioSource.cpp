// Audio sources: starting, stopping and asking after their sound.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"

namespace tamago {

// voice_ is left out of the copy, so stopping the copy cannot cut off the original's sound.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      loop(other.loop),
      volume(other.volume),
      playOnAwake(other.playOnAwake),
      outputGroup(other.outputGroup) {}

AudioSystem* AudioSource::system() const {
    return engine().service<AudioSystem>();
}

// Without an audio system only the clamped volume counts. The music fade applies to music sources
// alone.
float AudioSource::finalGain() const {
    const float v = std::clamp(volume, 0.0f, 1.0f);
    AudioSystem* sys = system();
    if (!sys) return v;
    return v * sys->mixer().groupGain(outputGroup) * (isMusic() ? sys->musicFade() : 1.0f);
}

void AudioSource::Play() {
    PlayFrom(0);
}

void AudioSource::PlayFrom(double seconds) {
    AudioSystem* sys = system();
    if (!sys || !clip) return;
    AudioDevice& dev = sys->device();
    // Stopping the old voice first keeps one source from sounding twice and gives up its channel
    // before the new request.
    if (voice_ != kNoVoice) dev.stop(voice_);
    PlayRequest req;
    req.clip = clip;
    req.gain = finalGain();
    req.loop = loop;
    req.music = isMusic();
    const double length = clip->length();
    // A start past the end wraps: 70 s into a 30 s clip starts at 10 s. The length check keeps
    // fmod from dividing by zero.
    req.startAt = req.music && length > 0 && seconds > 0 ? std::fmod(seconds, length) : 0.0;
    req.source = object().path();
    // With no channel available this becomes kNoVoice, and the sound stopped above does not come
    // back.
    voice_ = dev.play(req);
    if (voice_ != kNoVoice) engine().trace().push("sounds", clip->name);
}

void AudioSource::Stop() {
    if (voice_ == kNoVoice) return;
    if (AudioSystem* sys = system()) sys->device().stop(voice_);
    voice_ = kNoVoice;
}

double AudioSource::time() const {
    AudioSystem* sys = system();
    return voice_ != kNoVoice && sys ? sys->device().position(voice_) : 0.0;
}

bool AudioSource::isPlaying() const {
    AudioSystem* sys = system();
    // A finished sound leaves its number in voice_, so the device has to be asked; numbers never
    // repeat, so a stale one cannot match another sound.
    return voice_ != kNoVoice && sys && sys->device().isPlaying(voice_);
}

void AudioSource::awake() {
    if (playOnAwake && enabled()) Play();
}

void AudioSource::onDestroy() {
    Stop();
}

}  // namespace tamago
