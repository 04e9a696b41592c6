// Component kinds of the result screen, by the names scene files use.
#include "engine/Registry.h"
#include "engine/ui/Image.h"
#include "game/result/GameResultScript.h"

namespace tamago {

// The quoted names are the link to the scene files: a member can be renamed in C++ as long as its
// string stays, while changing a string means changing the scenes that use it.
void registerResultKinds(Registry& registry) {
    // Fields are the references the controller works on, and ops are the methods that can be
    // reached by name. ShareProc and InitResultSS are left out because update and start call them.
    registry.add<GameResultScript>("GameResultScript")
        .field("goScore", &GameResultScript::goScore)
        .field("goStarBadge", &GameResultScript::goStarBadge)
        .field("goBackImage", &GameResultScript::goBackImage)
        .field("goTextEggDishName", &GameResultScript::goTextEggDishName)
        .field("imageFoodImage", &GameResultScript::imageFoodImage)
        .field("imageNewRecord", &GameResultScript::imageNewRecord)
        .field("goResultCanvas", &GameResultScript::goResultCanvas)
        .field("rtResultMiniButton", &GameResultScript::rtResultMiniButton)
        .field("imageResultMini", &GameResultScript::imageResultMini)
        .field("imageResultFull", &GameResultScript::imageResultFull)
        .field("goShareControl", &GameResultScript::goShareControl)
        .field("goTextNotKept", &GameResultScript::goTextNotKept)
        .op("Share", &GameResultScript::Share)
        .op("ButtonResultSSON", &GameResultScript::ButtonResultSSON)
        .op("ButtonResultSSOFF", &GameResultScript::ButtonResultSSOFF)
        .op("PlayButtonSE", &GameResultScript::PlayButtonSE);
    // The box is in canvas units, the same units as the child's sizeDelta it is compared with.
    registry.add<FitChildScale>("FitChildScale").field("box", &FitChildScale::box);
}

}  // namespace tamago
