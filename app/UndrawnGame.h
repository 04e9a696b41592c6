// The game's engine areas for runs that draw nothing (the round simulator, the round benchmark): every
// kind registered, silent sound that still keeps time, the UI's input, animation and the simulated ad
// network loading at once.
#pragma once

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "app/Kinds.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/ui/Ui.h"
#include "platform/ads/SimulatedAdsNetwork.h"

namespace tamago {

// A data folder of an undrawn run's own under the temporary folder, so the runs never touch the
// player's save; removed when it goes.
class ScratchDataFolder {
  public:
    explicit ScratchDataFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device{}()))) {
        std::error_code ec;
        std::filesystem::create_directories(path_, ec);
    }
    ~ScratchDataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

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
