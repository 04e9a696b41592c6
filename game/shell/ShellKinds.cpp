// Component kinds of the app shell, by the names scene files use.
#include "game/shell/ShellKinds.h"

#include "game/shell/GameManager.h"

namespace tamago {

void registerShellKinds(Registry& registry) {
    registry.add<GameManager>("GameManager");
}

}  // namespace tamago
