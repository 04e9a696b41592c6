// The mixer: groups Master, BGM and SE (the last two feed Master), each with a level in decibels
// exposed as "MasterVolume", "BGMVolume" and "SEVolume".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamago {

class AudioMixer {
  public:
    static constexpr float kSilentDb = -80;
    static constexpr float kMaxDb = 20;

    // 10^(dB/20); −80 dB and below is silence (0).
    static float decibelsToGain(float dB);

    AudioMixer();

    // Sets an exposed parameter (clamped to −80…+20 dB); false for an unknown name.
    bool SetFloat(std::string_view parameter, float dB);
    // Reads an exposed parameter; false (and `dB` untouched) for an unknown name.
    bool GetFloat(std::string_view parameter, float& dB) const;

    bool hasGroup(std::string_view group) const { return find(group) >= 0; }
    // The gain a sound routed to `group` gets: the product of its group's gain and every parent's.
    // An unknown group is routed to Master.
    float groupGain(std::string_view group) const;

  private:
    struct Group {
        std::string name;
        std::string parameter;
        int parent;
        float dB = 0;
    };
    int find(std::string_view group) const;

    std::vector<Group> groups_;
};

}  // namespace tamago
