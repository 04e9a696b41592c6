// The scripting layer's frame costs: playAll of five eventers running a mixed command loop (reported
// as commands per second), and the message window's reveal and layout of a 400-character marked-up
// text per frame, measured with a monospace stand-in (the window's own work) and with the real
// graphics object measuring and queuing text through the engine's fonts. The second must stay under
// 50 us per frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/gui/Gui.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Ui.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/script/QabLib_Event.h"
#include "lib/script/QabLib_Message.h"
#include "lib/script/Utf16.h"
#include "platform/sdl/SdlFont.h"
#include "tools/evasm/src/Evasm.h"

using namespace tamago;

namespace {

// 13 commands a turn once it runs: back_block, then twelve down to the null that ends the turn.
constexpr const char* kMixedLoop = R"(
eventer "mix"
top:
    set_int 1, 5
    add_int 1, 3, 0, 100
    check_int 1, 0, 4, skip
    set_ptoi 2, 1
    ef_on 3
    ef_off 3
    call_block sub, 0
    jump next, 0
skip:
    set_int 9, 9
next:
    set_itop 3, 1
    null
    back_block
sub:
    add_player 1, 1, 0, 1000000
    back_block
)";
constexpr int kCommandsPerTurn = 13;

class BenchEvent : public QabLib_Event {
  public:
    bool gameEvent(int32_t) override { return true; }
    void entryMessage(const std::string&, const std::string&) override {}
};

void BM_PlayAllFiveEventersMixedLoop(benchmark::State& state) {
    const auto assembled = evasm::assemble(kMixedLoop);
    if (assembled.error) {
        state.SkipWithError(assembled.error->text().c_str());
        return;
    }
    std::array<int32_t, 16> t{}, p{};
    std::array<int32_t, 4> ef{};
    std::vector<QabLib_SelectList*> lists;
    BenchEvent ev;
    ev.fastInit(nullptr, 5, t, p, ef, lists);
    ev.openEventFile("mix.ev", assembled.bytes);
    for (int i = 0; i < 5; ++i) ev.setEventer("mix.ev", "mix");
    ev.playAll();  // the first turns have no back_block in front
    for (auto _ : state) benchmark::DoNotOptimize(ev.playAll());
    state.SetItemsProcessed(state.iterations() * 5 * kCommandsPerTurn);
    state.counters["commands/s"] =
        benchmark::Counter(double(state.iterations()) * 5 * kCommandsPerTurn, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayAllFiveEventersMixedLoop);

// 400 characters of text with colour, centring, shake and line-return tags.
std::string markedUpText() {
    std::string s;
    const char* parts[] = {"The mother %is:3:raises%ie her arm; ", "%vsthe egg trembles%ve, ",
                           "and the pan comes up %is:4:just in time%ie. ", "%r%hA guard! ",
                           "Again and again, "};
    for (int i = 0; s.size() < 520; ++i) s += parts[i % 5];
    return s;
}

class MonoMessage : public QabLib_Message {
  public:
    bool checkCustomScript(bool) override { return true; }

  protected:
    float measureText(const std::string& utf8) override { return 12.0f * float(toUtf16(utf8).size()); }
    void drawText(const std::string& utf8, float, float, int32_t, int32_t, int32_t, bool) override {
        benchmark::DoNotOptimize(utf8.data());
    }
};

class RealMessage : public QabLib_Message {
  public:
    bool checkCustomScript(bool) override { return true; }
};

int visibleCharacters(const std::string& text) {
    int n = 0;
    const std::u16string u = toUtf16(text);
    for (size_t i = 0; i < u.size(); ++i) {
        if (u[i] == u'%') {
            ++i;
            if (i < u.size() && (u[i] == u'i' || u[i] == u'v')) ++i;
            if (i < u.size() && u[i - 1] == u'i' && u[i] == u's') i = u.find(u':', i + 2);
            continue;
        }
        ++n;
    }
    return n;
}

template <class Window>
void revealFrames(benchmark::State& state, Window& m, Gui* gui) {
    const std::string text = markedUpText();
    state.counters["characters"] = visibleCharacters(text);
    m.setLineSizeMax(520);
    m.setMessage("Mother", text);
    for (auto _ : state) {
        if (!m.isActive) m.setMessage("Mother", text);
        m.messageProc(2, false);
        m.drawMessage();
        if (gui) gui->clear();
    }
}

void BM_MessageRevealFrameWindowOnly(benchmark::State& state) {
    MonoMessage m;
    m.fastInit(nullptr, 4, 40, 880, 320, 48);
    revealFrames(state, m, nullptr);
}
BENCHMARK(BM_MessageRevealFrameWindowOnly)->Unit(benchmark::kMicrosecond);

void BM_MessageRevealFrameWithFonts(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "tamago-bench-script";
    HeadlessPlatform platform(640, 1136);
    Engine engine(EngineConfig{dir, dir / "data"}, &platform);
    UiHandle ui = installUi(engine, createSdlFontService());
    GuiHandle immediate = installGui(engine);
    Gui* gui = engine.service<Gui>();
    QabLib_Graphics g;
    g.fastInit(gui, GuiStyle{});
    g.init(640, 1136, 640, 1136);
    g.SetGUIView(0, 0, 1);
    RealMessage m;
    m.fastInit(&g, 4, 40, 880, 320, 48);
    // Without fonts every width is 0 and the figure would mean nothing.
    g.myGUIStyle.fontSize = 36;
    const float width = g.GUIGetRectStr_Notw("The mother raises her arm");
    if (width <= 0) {
        state.SkipWithError("no font measures text here");
        return;
    }
    state.counters["rowWidth"] = width;
    revealFrames(state, m, gui);
}
BENCHMARK(BM_MessageRevealFrameWithFonts)->Unit(benchmark::kMicrosecond);

}  // namespace
