// The app-wide game manager: owns the one library system object, keeps the list of buttons that a
// scene change must switch off, and carries the picture captured at the end of a round over to the
// result screen.
#pragma once

#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/SingletonComponent.h"
#include "lib/core/QabLib_GSystem.h"

namespace tamago {

class GameManager : public SingletonComponent<GameManager> {
  public:
    GameManager() = default;
    // A copy (instantiate) starts without a system object and with an empty list; only the serving
    // instance makes a system object.
    GameManager(const GameManager& other) : SingletonComponent<GameManager>(other) {}

    void AddUiObjectList(SceneObject& _gameobj) { gameUiObjectList.emplace_back(&_gameobj); }
    // Entries read as none once their object is gone with its scene.
    std::vector<Ref<SceneObject>>& GetGameUiObjectList() { return gameUiObjectList; }
    void ClearUiObjectList() { gameUiObjectList.clear(); }

    void SetResultSprite(std::shared_ptr<Sprite> _sp) { spriteResult = std::move(_sp); }
    const std::shared_ptr<Sprite>& GetResultSprite() const { return spriteResult; }

    // The app's one system object; none on a copy that stepped aside.
    std::unique_ptr<QabLib_GSystem> gSys;

  protected:
    void awakeInstance() override { gSys = std::make_unique<QabLib_GSystem>(engine()); }

  private:
    std::vector<Ref<SceneObject>> gameUiObjectList;
    std::shared_ptr<Sprite> spriteResult;
};

}  // namespace tamago
