// Fuzzes the message window's markup: the input's first bytes choose the rows, the wrap width and
// the reveal pace, the rest is the text. Every call of a reveal and every drawing must stay inside the
// window's arrays, whatever tags, cut-off tags or runs the text holds.
#include <cstdint>
#include <string>

#include "lib/script/QabLib_Message.h"
#include "lib/script/Utf16.h"

namespace {

using namespace tamago;

// Measures 10 units per UTF-16 unit and draws nothing, so wrapping and scrolling take place.
class FuzzMessage : public QabLib_Message {
  public:
    bool checkCustomScript(bool) override {
        // A custom letter that takes one argument character, as subclass tags do.
        if (checkingMozi == u"b") {
            getNextMozi(true);
            return false;
        }
        return true;
    }
    size_t drawn = 0;

  protected:
    float measureText(const std::string& utf8) override { return 10.0f * float(toUtf16(utf8).size()); }
    void drawText(const std::string& utf8, float, float, int32_t, int32_t, int32_t, bool) override {
        drawn += utf8.size();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    FuzzMessage m;
    m.fastInit(nullptr, 1 + data[0] % 5, 10, 10, 200, 30);
    m.setLineSizeMax(20 + data[1]);
    m.setBackLog(3);
    m.setBackTalk(2);
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    const int pace = int(data[2] % 4);  // 0 reveals at once
    for (int round = 0; round < 2; ++round) {
        m.setMessage(round ? "" : "T", text);
        for (int call = 0; call < 400 && m.isActive; ++call) {
            m.messageProc(pace, call % 9 == 0, call % 13 == 0);
            m.drawMessage();
            if (call == 350) m.isKill = true;
        }
        m.getBackLog(1);
        m.drawBackMessage(1, 0, 0);
    }
    return 0;
}
