// Adds the music to every frame of the trace: "music" (the clip playing on the title/round music
// channel, or "none"), "musicGain" (its effective gain 0–1 after the volume, the fade and the mixer) and
// "musicAt" (where it is, in seconds into the tune, as the frame's sound begins).
#pragma once

#include "engine/Engine.h"

namespace tamago {

class MusicTrace : public EngineSystem {
  public:
    void afterFrame(Engine& engine) override;
};

}  // namespace tamago
