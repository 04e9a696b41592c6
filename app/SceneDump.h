// The looking glass for tests and tools: the whole scene tree as JSON. Every object by path with its
// active flags and, for UI elements and world sprites, its rectangle in window pixels (top-left
// origin, as input scripts count); every component with the fields a person would check.
//
//   {"frame": 12, "scene": "game_title", "screen": [540, 960],
//    "objects": [{"path": "GameTitleController/title_bg_new", "activeSelf": true,
//                 "activeInHierarchy": true, "rect": [x, y, w, h],
//                 "components": [{"kind": "SpriteRenderer", "enabled": true, "sprite": "title_bg_new",
//                                 "color": "#ffffffff"}, ...]}, ...]}
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace tamago {

nlohmann::json dumpScene(Engine& engine);

// Writes DIR/scene-F.json at the end of each listed frame F.
class SceneDumper : public EngineSystem {
  public:
    SceneDumper(std::filesystem::path dir, std::set<uint64_t> frames)
        : dir_(std::move(dir)), frames_(std::move(frames)) {}
    void afterFrame(Engine& engine) override;

  private:
    std::filesystem::path dir_;
    std::set<uint64_t> frames_;
};

}  // namespace tamago
