// Component kinds of the progress store, by the names scene files use.
#include "game/progress/ProgressKinds.h"

#include "game/progress/GameDataManager.h"

namespace tamago {

void registerProgressKinds(Registry& registry) {
    registry.add<GameDataManager>("GameDataManager");
}

}  // namespace tamago
