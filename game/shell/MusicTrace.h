// Adds the music to every frame of the trace: "music" (the clip playing on the title/round music
// channel, or "none") and "musicGain" (its effective gain 0–1 after the volume, the fade and the mixer).
#pragma once

#include "engine/Engine.h"

namespace tamago {

class MusicTrace : public EngineSystem {
  public:
    void afterFrame(Engine& engine) override;
};

}  // namespace tamago
