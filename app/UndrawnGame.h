// The game's engine areas for runs that draw nothing (the round simulator, the round benchmark): every
// kind registered, silent sound that still keeps time, the UI's input, animation and the simulated ad
// network loading at once.
#pragma once

#include <memory>

#include "app/Kinds.h"
#include "platform/ads/SimulatedAdsNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/anim/Animation.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/audio/NullAudioDevice.h"
#include "platform/engine/ui/Ui.h"

namespace tamago {

struct UndrawnGame {
    UndrawnGame(Engine& engine, SimulatedAdsConfig::Fill fill = SimulatedAdsConfig::Fill::Fill,
                double adsLoadDelay = 0)
        : audio(installAudio(engine, &device)),
          ui(installUi(engine)),
          animation(installAnimation(engine)),
          ads(engine, config(fill, adsLoadDelay)) {
        registerAllKinds(engine.registry());
    }

    NullAudioDevice device;
    std::unique_ptr<AudioSystem> audio;
    UiHandle ui;
    std::unique_ptr<AnimationRuntime> animation;
    SimulatedAdsNetwork ads;

  private:
    static SimulatedAdsConfig config(SimulatedAdsConfig::Fill fill, double loadDelay) {
        SimulatedAdsConfig c;
        c.loadDelay = loadDelay;
        c.fill = fill;
        return c;
    }
};

}  // namespace tamago
