// The app-wide game manager: owns the one library system object and carries the picture captured at
// the end of a round over to the result screen.
#pragma once

#include <memory>

#include "platform/engine/SingletonComponent.h"
#include "lib/core/QabLib_GSystem.h"

namespace tamago {

class GameManager : public SingletonComponent<GameManager> {
  public:
    GameManager() = default;
    // A copy (instantiate) starts without a system object; only the serving instance makes one.
    GameManager(const GameManager& other) : SingletonComponent<GameManager>(other) {}

    void SetResultSprite(std::shared_ptr<Sprite> _sp) { spriteResult = std::move(_sp); }
    const std::shared_ptr<Sprite>& GetResultSprite() const { return spriteResult; }

    // The app's one system object; none on a copy that stepped aside.
    std::unique_ptr<QabLib_GSystem> gSys;

  protected:
    void awakeInstance() override { gSys = std::make_unique<QabLib_GSystem>(engine()); }

  private:
    std::shared_ptr<Sprite> spriteResult;
};

}  // namespace tamago
