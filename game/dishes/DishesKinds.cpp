// Component kinds of the dish area: the collection screen. The catalogue itself is static data.
#include "game/dishes/DishesKinds.h"

#include "engine/Registry.h"
#include "game/dishes/GameCollectionControllerScript.h"

namespace tamago {

// Ties the collection screen's two component classes to the names under which the registry knows
// them, together with their fields and operations. The two work as a pair: the controller copies
// an icon for each dish, and a press on an unlocked icon leads back to the controller's
// ActiveEggDishInfo. The icon's dishNo and getFlag are registered too, but the controller
// overwrites both on every copy it makes.
void registerDishesKinds(Registry& registry) {
    registry.add<GameCollectionControllerScript>("GameCollectionControllerScript")
        .field("goBackImage", &GameCollectionControllerScript::goBackImage)
        .field("goBestScoreNum", &GameCollectionControllerScript::goBestScoreNum)
        .field("goEggDishIcon", &GameCollectionControllerScript::goEggDishIcon)
        .field("goScrollContent", &GameCollectionControllerScript::goScrollContent)
        .field("goEggInfoCanvas", &GameCollectionControllerScript::goEggInfoCanvas)
        .field("goEggInfoEggImage", &GameCollectionControllerScript::goEggInfoEggImage)
        .field("goEggInfoName", &GameCollectionControllerScript::goEggInfoName)
        .field("goEggInfoInfo", &GameCollectionControllerScript::goEggInfoInfo)
        .op("ActiveEggDishInfo", &GameCollectionControllerScript::ActiveEggDishInfo)
        .op("CloseEggEidhInfo", &GameCollectionControllerScript::CloseEggEidhInfo)
        .op("PlayButtonSE", &GameCollectionControllerScript::PlayButtonSE);
    registry.add<EggDishIconScript>("EggDishIconScript")
        .field("dishNo", &EggDishIconScript::dishNo)
        .field("getFlag", &EggDishIconScript::getFlag)
        .op("OnButton", &EggDishIconScript::OnButton);
}

}  // namespace tamago
