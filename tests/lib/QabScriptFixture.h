// Fixtures for the scripting tests: event files assembled from the text form into a temporary
// resource folder, an interpreter that records what reaches its extension points, and a selection
// list that records its drawing hooks.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "lib/script/QabLib_Event.h"
#include "lib/script/QabLib_SelectList.h"
#include "tests/lib/GSystemFixture.h"
#include "tools/evasm/src/Evasm.h"

namespace tamago::test {

// Writes down every drawing hook it receives, one line each.
class RecordingList : public QabLib_SelectList {
  public:
    std::vector<std::string> calls;

    void drawButtonUnder(int32_t x, int32_t y, int32_t w, int32_t h) override {
        rect("buttonUnder", x, y, w, h);
    }
    void drawButton(int32_t n, std::span<const std::string> names, std::span<const int32_t>,
                    std::span<const int32_t>, int32_t x, int32_t y, int32_t w, int32_t h,
                    bool touch) override {
        item("button", n, names, x, y, w, h, touch);
    }
    void drawButtonUpper(int32_t x, int32_t y, int32_t w, int32_t h) override {
        rect("buttonUpper", x, y, w, h);
    }
    void drawListUnder(int32_t x, int32_t y, int32_t w, int32_t h) override { rect("listUnder", x, y, w, h); }
    void drawList(int32_t n, std::span<const std::string> names, std::span<const int32_t>,
                  std::span<const int32_t>, int32_t x, int32_t y, int32_t w, int32_t h, bool touch) override {
        item("list", n, names, x, y, w, h, touch);
    }
    void drawListUpper(int32_t x, int32_t y, int32_t w, int32_t h) override { rect("listUpper", x, y, w, h); }
    void drawExUnder(int32_t x, int32_t y, int32_t w, int32_t h) override { rect("exUnder", x, y, w, h); }
    void drawEx(int32_t n, const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h,
                bool touch) override {
        item("ex", n, std::span<const std::string>(&name, 1), x, y, w, h, touch);
    }
    void drawExUpper(int32_t x, int32_t y, int32_t w, int32_t h) override { rect("exUpper", x, y, w, h); }

  private:
    void rect(const char* what, int32_t x, int32_t y, int32_t w, int32_t h) {
        calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                        std::to_string(w) + "x" + std::to_string(h));
    }
    void item(const char* what, int32_t n, std::span<const std::string> names, int32_t x, int32_t y,
              int32_t w, int32_t h, bool touch) {
        calls.push_back(std::string(what) + " " + std::to_string(n) + " " + (names.empty() ? "" : names[0]) +
                        " " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                        std::to_string(h) + (touch ? " lit" : ""));
    }
};

// An interpreter whose extension points write down what they receive. Code 600 carries one uint16
// operand and goes on; code 601 has none and ends the turn.
class RecordingEvent : public QabLib_Event {
  public:
    std::vector<std::string> messages;
    std::vector<std::string> gameCodes;
    std::vector<std::string> log;

    RecordingEvent() {
        logSink = [this](const std::string& line) { log.push_back(line); };
    }
    bool gameEvent(int32_t code) override {
        if (code == 600) {
            gameCodes.push_back("600:" + std::to_string(readEvent(2)));
            return false;
        }
        gameCodes.push_back(std::to_string(code));
        return true;
    }
    void entryMessage(const std::string& title, const std::string& mes) override {
        messages.push_back(title + "|" + mes);
    }
};

class QabScriptTest : public GSystemTest {
  protected:
    void SetUp() override {
        GSystemTest::SetUp();
        for (auto& l : lists_) {
            l.fastInit(8, 1, 1);
            listPtrs_.push_back(&l);
        }
        ev.fastInit(&gs(), 5, t, pv, ef, listPtrs_);
    }

    // Assembles `source` into resources/bin/<name>.
    void writeScript(const std::string& name, const std::string& source) {
        const auto result = evasm::assemble(source);
        ASSERT_FALSE(result.error) << result.error->text() << "\n" << source;
        writeResource("bin/" + name, result.bytes);
    }
    // A file with one eventer "main" holding `body`.
    void writeMain(const std::string& name, const std::string& body) {
        writeScript(name, "eventer \"main\"\n" + body);
    }
    int32_t activeCount() { return ev.getPlayingCount(); }

  public:
    std::array<int32_t, 32> t{};
    std::array<int32_t, 32> pv{};
    std::array<int32_t, 4> ef{};
    std::array<RecordingList, 2> lists_;
    std::vector<QabLib_SelectList*> listPtrs_;
    RecordingEvent ev;
};

}  // namespace tamago::test
