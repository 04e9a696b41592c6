// The adventure layer's message window: the library's window with three more markup tags that fire at
// the exact character where they stand while the text is revealed (never in the look-ahead that lays
// out a row):
//   %ps<sep>N:           play effect N (low 8 bits)
//   %pb<sep>name:        play music `name` from its start (also when it already plays)
//   %fc<sep>C:E:M:       character C's face shows eye expression E and mouth expression M
// "%f" followed by any other letter consumes that letter and does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "lib/script/QabLib_Message.h"

namespace tamago {

class QabExLib_Adventure;

class QabExLib_AdventureMessage : public QabLib_Message {
  public:
    void fastInit2(QabLib_Graphics* g, int32_t max, int32_t x, int32_t y, int32_t center, int32_t lineSize) {
        fastInit(g, max, x, y, center, lineSize);
    }
    bool checkCustomScript(bool goNext) override;
    void setTalkMode(int32_t mode) { talkMode = mode; }

    QabExLib_Adventure* gAd = nullptr;
    int32_t talkMode = 0;

  private:
    // The separator character behind the tag letters, then the arguments; false (nothing consumed
    // beyond the letters, the rest shown as text) when the text ends before a ":" closes them.
    bool hasArguments(int32_t colons) const;
};

}  // namespace tamago
