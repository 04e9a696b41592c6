// One line per area; each area registers its own kinds, fields and operations.
#include "app/Kinds.h"

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSystem.h"
#include "engine/fx/Fx.h"
#include "engine/ui/Ui.h"
#include "engine/world/World.h"
#include "game/ads/AdsManagerKinds.h"
#include "game/dishes/DishesKinds.h"
#include "game/progress/ProgressKinds.h"
#include "game/result/GameResultScript.h"
#include "game/round/RoundKinds.h"
#include "game/shell/ShellKinds.h"
#include "game/title/TitleKinds.h"
#include "lib/core/QabCoreKinds.h"
#include "lib/core/QabLib_Audio.h"
#include "platform/share/SharePlugin.h"
#include "samples/engine/SampleKinds.h"
#include "samples/library/LibrarySampleKinds.h"
#include "samples/story/StoryKinds.h"

namespace tamago {

// Fills one registry by handing it to each area's own function in turn: the engine's areas first,
// then the library's, then the game's with the samples among them. It keeps no state and checks
// nothing, and the registry stays the caller's. An area's kinds reach the registry through this
// call only if its function is named here, so a new area needs both its header above and a line in
// the body.
void registerAllKinds(Registry& registry) {
    registerWorldKinds(registry);
    registerUiKinds(registry);
    registerAudioKinds(registry);
    registerAnimationKinds(registry);
    registerFxKinds(registry);
    registerQabAudioKinds(registry);
    registerQabCoreKinds(registry);
    registerShellKinds(registry);
    registerTitleKinds(registry);
    registerAdsManagerKinds(registry);
    registerProgressKinds(registry);
    registerDishesKinds(registry);
    registerResultKinds(registry);
    registerShareKinds(registry);
    registerSampleKinds(registry);
    registerRoundKinds(registry);
    registerLibrarySampleKinds(registry);
    registerAdventureKinds(registry);
}

}  // namespace tamago
