// Pictures of the round's canvases: for pictures with words ("name.png" Japanese, "name_cn.png"
// Traditional Chinese) the one of the run's language, and a mirrored copy of a picture.
#pragma once

#include <string>

#include "engine/Component.h"

namespace tamago {

class RoundLangImage : public Component {
  public:
    std::string baseName;  // resource path without the suffix and ".png", e.g. "art/round/pause_resume"
    bool pressed = false;  // also set the button's pressed picture "<base><suffix>_pressed.png"

    void awake() override;
};

// Shows its UI image mirrored left to right (the god's second wing): the picture's region is read
// from right to left. Set once at creation.
class RoundMirrorImage : public Component {
  public:
    void awake() override;
};

}  // namespace tamago
