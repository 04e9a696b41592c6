// Pictures with words exist per language ("name.png" Japanese, "name_cn.png" Traditional Chinese):
// this component shows the one of the run's language on its UI image, and on its button while pressed.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace tamago {

class RoundLangImage : public Component {
  public:
    std::string baseName;  // resource path without the suffix and ".png", e.g. "art/round/pause_resume"
    bool pressed = false;  // also set the button's pressed picture "<base><suffix>_pressed.png"

    void awake() override;
};

}  // namespace tamago
