// Fuzzes the event interpreter: the input is an event file; every eventer it names (up to five) is
// started and the eventers run for a few hundred frames, with selection lists answered as an owner
// would. Reads past any array, crashes and endless turns are the faults looked for.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lib/script/QabLib_Event.h"
#include "lib/script/QabLib_SelectList.h"

namespace {

using namespace tamago;

class QuietList : public QabLib_SelectList {
  public:
    void drawButtonUnder(int32_t, int32_t, int32_t, int32_t) override {}
    void drawButton(int32_t, std::span<const std::string>, std::span<const int32_t>, std::span<const int32_t>,
                    int32_t, int32_t, int32_t, int32_t, bool) override {}
    void drawButtonUpper(int32_t, int32_t, int32_t, int32_t) override {}
    void drawListUnder(int32_t, int32_t, int32_t, int32_t) override {}
    void drawList(int32_t, std::span<const std::string>, std::span<const int32_t>, std::span<const int32_t>,
                  int32_t, int32_t, int32_t, int32_t, bool) override {}
    void drawListUpper(int32_t, int32_t, int32_t, int32_t) override {}
    void drawExUnder(int32_t, int32_t, int32_t, int32_t) override {}
    void drawEx(int32_t, const std::string&, int32_t, int32_t, int32_t, int32_t, bool) override {}
    void drawExUpper(int32_t, int32_t, int32_t, int32_t) override {}
};

// Codes 500 and up carry one uint16 operand here and end the turn every other time.
class FuzzEvent : public QabLib_Event {
  public:
    bool gameEvent(int32_t code) override {
        if (code >= 500) readEvent(2);
        return (code & 1) != 0;
    }
    void entryMessage(const std::string& title, const std::string& mes) override {
        sink += title.size() + mes.size();
    }
    size_t sink = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::array<int32_t, 16> t{}, p{};
    std::array<int32_t, 4> ef{};
    std::array<QuietList, 3> lists;
    std::vector<QabLib_SelectList*> listPtrs;
    for (auto& l : lists) {
        l.fastInit(4, 1, 1);
        listPtrs.push_back(&l);
    }
    FuzzEvent ev;
    ev.logSink = nullptr;
    ev.turnCommandLimit = 2000;
    ev.fastInit(nullptr, 5, t, p, ef, listPtrs);
    ev.openEventFile("f.ev", std::vector<uint8_t>(data, data + size));

    // The names the file lists, read the way the interpreter reads them.
    std::vector<std::string> names;
    if (size > 0) {
        size_t pos = 1;
        for (size_t i = 0; i < data[0] && names.size() < 5; ++i) {
            size_t lf = pos;
            while (lf < size && data[lf] != 0x0A) ++lf;
            if (lf >= size) break;
            names.emplace_back(reinterpret_cast<const char*>(data + pos), lf - pos);
            pos = lf + 1;
        }
    }
    for (const auto& n : names) ev.setEventer("f.ev", n);
    for (int frame = 0; frame < 300 && ev.getPlayingCount() > 0; ++frame) {
        if (ev.activeList >= 0) {
            if (frame % 7 == 0) {
                ev.setJumpNumber(frame % 3);
                ev.setSelected(ev.activeList, false, frame % 3);
                ev.activeList = -1;
            }
            continue;
        }
        ev.playAll(frame % 11 == 0 ? 1 << (frame % 5) : 0);
    }
    ev.deleteAllEventer();
    return 0;
}
