// Real sound through SDL_mixer. Playback is booked like the null device's (by clip length and real
// time), so runs with and without a sound card make the same decisions; each voice also sounds on
// the mixer channel of the same number.
#pragma once

#include <memory>

#include "platform/engine/audio/AudioDevice.h"

namespace tamago {

// The sound device. It opens with the first sound played; when it cannot, the first failure of the
// process is reported once on stderr and the device keeps the null device's books, silently.
std::unique_ptr<AudioDevice> openSdlAudio();

}  // namespace tamago
