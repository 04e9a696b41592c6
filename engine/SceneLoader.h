// Scene and prefab files (JSON) to detached object trees. Nothing reaches the engine unless the whole
// file loaded: a bad file fails with one message naming the file and the JSON path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/SceneObject.h"

namespace tamago {

class Engine;

struct LoadedScene {
    std::vector<std::unique_ptr<SceneObject>> roots;
    int frameRate = 0;  // 0: the scene does not ask for a rate
    std::string error;  // empty when the scene loaded
};

class SceneLoader {
  public:
    // Reads `scenes/<name>.json` from the resources.
    static LoadedScene loadScene(Engine& engine, const std::string& name);
    // Reads `prefabs/<name>.json`.
    static LoadedScene loadPrefab(Engine& engine, const std::string& name);
    // Parses scene text directly; `file` names it in messages.
    static LoadedScene parseScene(Engine& engine, const std::string& file, const std::string& text);

    // The resource paths of a scene and a prefab by name: "scenes/<name>.json", "prefabs/<name>.json".
    static std::string sceneFile(const std::string& name);
    static std::string prefabFile(const std::string& name);
};

}  // namespace tamago
