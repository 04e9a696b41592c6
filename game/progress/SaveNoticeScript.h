// Tells the player on screen, in their language, each time progress was not kept or not saved: a
// damaged save file (a copy was kept and progress continues from what it could vouch for), one that
// cannot be read, a data folder held by another copy of the game, a save that could not be written.
// Lives on the long-lived manager object.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.h"

namespace tamago {

class Engine;

class SaveNoticeScript : public Component {
  public:
    float showSeconds = 6;

    void update() override;
    void onGui() override;

    // The player's sentence for the save trouble told last, "" when there is none.
    static std::string playerMessage(int languageIndex);
    bool showing() const { return left_ > 0 && !message_.empty(); }
    const std::string& message() const { return message_; }
    static void BeginNewRun() {
        seen_ = 0;
        leftOutFrame_ = 0;
    }
    // A capture of the screen at the end of this frame (the round's picture, a share) leaves the notice
    // out: it is the player's news, not part of the picture.
    static void leaveOutOfThisFrame(const Engine& engine);
    // Where the page tells the player that another tab holds the game (a browser), the panel does not.
    static inline bool folderBusyToldByPage = false;

  private:
    static inline int seen_ = 0;  // the store's notices shown so far this run
    static inline uint64_t leftOutFrame_ = 0;
    std::string message_;
    float left_ = 0;
};

}  // namespace tamago
