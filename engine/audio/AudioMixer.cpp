// Mixer levels and the gain of each group.
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace tamago {

float AudioMixer::decibelsToGain(float dB) {
    if (!(dB > kSilentDb)) return 0;  // also refuses NaN
    // Levels above kMaxDb count as 20 dB, a gain of 10; 0 dB gives 1.
    return std::pow(10.0f, std::min(dB, kMaxDb) / 20.0f);
}

AudioMixer::AudioMixer() {
    // Parents are indexes into this list. Master must stay at 0, where groupGain sends unknown
    // names, and its -1 ends the walk.
    groups_ = {{"Master", "MasterVolume", -1}, {"BGM", "BGMVolume", 0}, {"SE", "SEVolume", 0}};
}

int AudioMixer::find(std::string_view group) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == group) return int(i);
    return -1;
}

bool AudioMixer::SetFloat(std::string_view parameter, float dB) {
    for (auto& g : groups_)
        if (g.parameter == parameter) {
            // NaN is caught first because std::clamp would let it through.
            g.dB = std::isnan(dB) ? kSilentDb : std::clamp(dB, kSilentDb, kMaxDb);
            return true;
        }
    return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& dB) const {
    for (const auto& g : groups_)
        if (g.parameter == parameter) {
            dB = g.dB;
            return true;
        }
    return false;
}

float AudioMixer::groupGain(std::string_view group) const {
    int i = std::max(find(group), 0);
    float gain = 1;
    // With BGM and Master both at -20 dB, BGM gets 0.1 × 0.1 = 0.01.
    for (; i >= 0; i = groups_[size_t(i)].parent) gain *= decibelsToGain(groups_[size_t(i)].dB);
    return gain;
}

}  // namespace tamago
