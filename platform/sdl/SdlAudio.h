// Real sound through SDL_mixer. Playback is booked like the null device's (by clip length and real
// time), so runs with and without a sound card make the same decisions; each voice also sounds on
// the mixer channel of the same number.
#pragma once

#include <memory>

#include "platform/engine/audio/AudioDevice.h"

namespace tamago {

// The sound device, or none when no device opens; the first failure of the process is reported once
// on stderr and the game then runs silent on the null device.
std::unique_ptr<AudioDevice> openSdlAudio();

}  // namespace tamago
