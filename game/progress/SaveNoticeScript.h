// Tells the player, once per run and in their language, that the save file could not be used as it
// was: damaged (a copy was kept and progress continues from what it could vouch for), unreadable, or
// held by another copy of the game. Lives on the long-lived manager object.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace tamago {

class SaveNoticeScript : public Component {
  public:
    float showSeconds = 6;

    void update() override;
    void onGui() override;

    // The player's sentence for this run's save trouble, "" when there is none.
    static std::string playerMessage(int languageIndex);
    // Whether this run's notice has been shown (or started showing).
    static bool told() { return told_; }
    bool showing() const { return left_ > 0 && !message_.empty(); }
    static void BeginNewRun() { told_ = false; }

  private:
    static inline bool told_ = false;
    std::string message_;
    float left_ = 0;
};

}  // namespace tamago
