// Voice bookkeeping by clip length and real time.
#include "engine/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace tamago {

// Books each voice into a slot, one per channel, and decides from elapsed time alone whether it
// still sounds. play claims a free slot under a new voice number, update ages the slots and
// empties those that have run out, and the calls that take a voice find its slot through
// channelOf, so a voice that has ended is ignored. A subclass hears of starts, stops, gains and
// pauses through the channel hooks.
NullAudioDevice::NullAudioDevice(int channels, int musicChannels)
    : slots_(size_t(std::max(channels, 1))),
      musicChannels_(std::clamp(musicChannels, 0, std::max(channels, 1))) {}

int NullAudioDevice::freeChannel(bool music) const {
    const int n = channelCount();
    if (music)
        for (int i = 0; i < musicChannels_; ++i)
            if (!busy(slots_[size_t(i)])) return i;
    // Music falls through to the shared channels once its own are busy, but effects never take a
    // music channel: with 24 channels and 2 for music, effects search 2 to 23.
    for (int i = musicChannels_; i < n; ++i)
        if (!busy(slots_[size_t(i)])) return i;
    return -1;
}

Voice NullAudioDevice::play(const PlayRequest& request) {
    if (!request.clip) return kNoVoice;
    const int ch = freeChannel(request.music);
    if (ch < 0) return kNoVoice;
    Slot& s = slots_[size_t(ch)];
    s.voice = nextVoice_++;
    s.length = request.clip->length();
    s.elapsed = request.music ? std::clamp(request.startAt, 0.0, s.length) : 0.0;
    s.loop = request.loop;
    s.fresh = true;
    s.unheard = 0;
    startChannel(ch, request);
    return s.voice;
}

int NullAudioDevice::channelOf(Voice voice) const {
    if (voice == kNoVoice) return -1;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].voice == voice && busy(slots_[i])) return int(i);
    return -1;
}

void NullAudioDevice::stop(Voice voice) {
    const int ch = channelOf(voice);
    if (ch < 0) return;
    slots_[size_t(ch)] = Slot{};
    stopChannel(ch);
}

bool NullAudioDevice::isPlaying(Voice voice) const {
    return channelOf(voice) >= 0;
}

void NullAudioDevice::setGain(Voice voice, float gain) {
    if (const int ch = channelOf(voice); ch >= 0) gainChannel(ch, gain);
}

double NullAudioDevice::position(Voice voice) const {
    const int ch = channelOf(voice);
    if (ch < 0) return 0;
    const Slot& s = slots_[size_t(ch)];
    // A sound played before update in its first frame, with a 0.016 s step, has elapsed and
    // unheard both at 0.016, so its position is still 0.
    const double heard = std::max(0.0, s.elapsed - s.unheard);
    return s.loop && s.length > 0 ? std::fmod(heard, s.length) : std::min(heard, s.length);
}

void NullAudioDevice::update(double seconds) {
    if (paused_ || seconds <= 0) return;
    for (Slot& s : slots_) {
        if (s.voice == kNoVoice) continue;
        s.elapsed += seconds;
        if (s.fresh) s.unheard += seconds;
        // Looping slots stay busy whatever their elapsed time. A slot emptied here gets no
        // stopChannel call.
        if (!busy(s)) s = Slot{};
    }
}

// A pause stops every one-shot sound (what it cut off never plays on when the pause ends) and holds
// the loops, the music among them, where they are.
void NullAudioDevice::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused)
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].voice != kNoVoice && !slots_[i].loop) {
                slots_[i] = Slot{};
                stopChannel(int(i));
            }
    pauseChannels(paused);
}

void NullAudioDevice::endFrame() {
    for (Slot& s : slots_) s.fresh = false;
}

int NullAudioDevice::busyChannels() const {
    return int(std::count_if(slots_.begin(), slots_.end(), [this](const Slot& s) { return busy(s); }));
}

}  // namespace tamago
