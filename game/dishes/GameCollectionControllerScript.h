// The collection screen: the best score and one icon per egg dish in catalogue order; an unlocked icon
// opens the information window with the dish's big picture, name and description.
#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace tamago {

class SceneObject;

class GameCollectionControllerScript : public Component {
  public:
    Ref<SceneObject> goBackImage;
    Ref<SceneObject> goBestScoreNum;
    Ref<SceneObject> goEggDishIcon;    // template, copied once per dish
    Ref<SceneObject> goScrollContent;  // the icons' parent inside the scrolling list
    Ref<SceneObject> goEggInfoCanvas;  // animator int "On": 1 open, 0 closed
    Ref<SceneObject> goEggInfoEggImage;
    Ref<SceneObject> goEggInfoName;
    Ref<SceneObject> goEggInfoInfo;

    void start() override;
    // The back key closes the information window, or else leaves for the title.
    void update() override;

    void ActiveEggDishInfo(int32_t no);
    void CloseEggEidhInfo();
    void PlayButtonSE();

  private:
    void addEggIconToScrollView(int32_t no);
};

// One icon of the collection: which dish it stands for and whether the player has it.
class EggDishIconScript : public Component {
  public:
    int32_t dishNo = 0;
    bool getFlag = false;

    void OnButton();
};

}  // namespace tamago
