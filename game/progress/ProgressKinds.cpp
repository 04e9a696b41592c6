// Component kinds of the progress store, by the names scene files use.
#include "game/progress/ProgressKinds.h"

#include "engine/Registry.h"
#include "game/progress/GameDataManager.h"
#include "game/progress/SaveNoticeScript.h"

namespace tamago {

void registerProgressKinds(Registry& registry) {
    registry.add<GameDataManager>("GameDataManager");
    registry.add<SaveNoticeScript>("SaveNoticeScript").field("showSeconds", &SaveNoticeScript::showSeconds);
}

}  // namespace tamago
