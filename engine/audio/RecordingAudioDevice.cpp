// Recording of plays and stops for tests.
#include "engine/audio/RecordingAudioDevice.h"

#include "engine/Engine.h"

namespace tamago {

// Forwards calls to an inner device and keeps two books beside it. events_ is the log of plays and
// stops, which grows until clear; known_ remembers what each voice was started with, so that a
// stop, which brings only a voice number, can be logged with its clip and source. The engine is
// held by reference for its frame number and must outlive the device.
RecordingAudioDevice::RecordingAudioDevice(const Engine& engine, AudioDevice* inner)
    : engine_(engine), inner_(inner) {
    if (!inner_) {
        owned_ = std::make_unique<NullAudioDevice>();
        inner_ = owned_.get();
    }
}

Voice RecordingAudioDevice::play(const PlayRequest& request) {
    const Voice v = inner_->play(request);
    const std::string clip = request.clip ? request.clip->name : std::string();
    // A refused play is logged as well, with kNoVoice, but gets no entry in known_.
    events_.push_back({AudioEvent::Kind::Play, engine_.frame(), clip, request.source, request.gain,
                       request.loop, request.startAt, v});
    if (v != kNoVoice) known_[v] = {clip, request.source, request.gain, request.loop};
    // Voices that ended on their own are forgotten here so the book stays small.
    std::erase_if(known_, [this](const auto& kv) { return !inner_->isPlaying(kv.first); });
    return v;
}

void RecordingAudioDevice::stop(Voice voice) {
    // Asked before the inner stop, after which a stopped voice could no longer be told from one
    // that had already ended.
    const bool sounding = inner_->isPlaying(voice);
    inner_->stop(voice);
    auto it = known_.find(voice);
    if (it == known_.end()) return;
    if (!sounding) {
        known_.erase(it);  // it had already ended: nothing was stopped
        return;
    }
    const Known& k = it->second;
    events_.push_back(
        {AudioEvent::Kind::Stop, engine_.frame(), k.clip, k.source, k.gain, k.loop, 0.0, voice});
    known_.erase(it);
}

void RecordingAudioDevice::setGain(Voice voice, float gain) {
    inner_->setGain(voice, gain);
    if (auto it = known_.find(voice); it != known_.end()) it->second.gain = gain;
}

std::vector<AudioEvent> RecordingAudioDevice::plays() const {
    std::vector<AudioEvent> out;
    for (const auto& e : events_)
        if (e.kind == AudioEvent::Kind::Play) out.push_back(e);
    return out;
}

float RecordingAudioDevice::gainOf(Voice voice) const {
    auto it = known_.find(voice);
    return it == known_.end() ? -1.f : it->second.gain;
}

}  // namespace tamago
