// Real sound through SDL_mixer. Playback is booked like the null device's (by clip length and real
// time), so runs with and without a sound card make the same decisions; each voice also sounds on
// the mixer channel of the same number.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace tamago {

// The sound device. It opens with the first sound played; when it cannot, the first failure of the
// process is reported once on stderr and the device keeps the null device's books, silently.
std::unique_ptr<AudioDevice> openSdlAudio();

// The same mixer, recording what it plays into a 16-bit stereo WAV at 44.1 kHz in step with the fixed
// frame (frame F's sound starts at sample (F − 1) × 735), for headless runs. None, with `error` set,
// when the mixer cannot open.
std::unique_ptr<AudioDevice> openSdlAudioRecording(const std::string& path, std::string& error);
// Ends a recording and writes its file (atomically). Empty on success, otherwise one line saying why.
// Does nothing for a device that is not a recording.
std::string finishSdlAudioRecording(AudioDevice& device);

}  // namespace tamago
