// Components of the engine_demo scene's UI part.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace tamago {

class UIText;
class UIImage;
class SpriteRenderer;

// Steps a text through a list of strings (a button's onClick calls Next).
class DemoTextCycler : public Component {
  public:
    Ref<UIText> target;
    std::vector<std::string> texts;
    int index = 0;
    void Next();
};

// Blends a UI image's and/or a sprite's colour between two colours (a slider calls SetAmount).
class DemoTint : public Component {
  public:
    Ref<UIImage> image;
    Ref<SpriteRenderer> sprite;
    Color from{1, 1, 1, 1};
    Color to{1, 1, 1, 1};
    float amount = 0;
    void SetAmount(float v);
};

// Fills its object with `count` copies of a template cell, numbered in their text.
class DemoGridFiller : public Component {
  public:
    Ref<SceneObject> cellTemplate;
    int count = 42;
    void start() override;
};

// Immediate-mode shapes and a label along the bottom of the screen.
class DemoGuiShapes : public Component {
  public:
    std::string label = "onGui";
    void onGui() override;
};

}  // namespace tamago
