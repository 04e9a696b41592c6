// The event demo: one frame is the eventers' pass (held while a list waits for a choice, and the
// talking eventer held while its message shows), the message reveal, the list's choice and scrolling;
// drawing is the slot table, the list and the message window in the library's logical space.
#include "samples/story/QabLib_EventDemo.h"

#include <cstdio>

#include "engine/Engine.h"
#include "lib/core/QabLib_Graphics.h"

namespace tamago {

namespace {

// Layout in the host's 640 x 1136 logical space.
constexpr int kWindowX = 30, kWindowY = 840, kWindowW = 580, kWindowH = 260;
// Four rows at a pitch of 48 start 56 below the window's top: 896, 944, 992 and 1040, so the last
// ends at 1088, above the panel's foot at 1100. Raising either number needs a taller window.
constexpr int kRows = 4, kRowPitch = 48;
// Slots sit 20 apart in two rows, at 120 and 272; the second row ends at 404, just above the
// status line at 424.
constexpr int kSlotTop = 120, kSlotW = 280, kSlotH = 132;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kBackground{28, 32, 58}, kPanel{250, 244, 228}, kInk{58, 44, 36}, kAccent{240, 150, 60};
constexpr Rgb kIdle{90, 96, 130}, kButton{255, 214, 120}, kButtonLit{255, 170, 60};

// The colour stays set on the graphics object afterwards, so each drawing step sets its own before
// it draws.
void fill(QabLib_Graphics& g, Rgb c, int alpha, float x, float y, float w, float h) {
    g.setColor(c.r, c.g, c.b, alpha);
    g.fillRect(x, y, w, h);
}

void text(QabLib_Graphics& g, Rgb c, int size, const std::string& s, float x, float y, int flag) {
    g.setColor(c.r, c.g, c.b, 255);
    g.setFont(size);
    g.drawString(s, x, y, flag);
}

}  // namespace

class QabLib_EventDemo::Script : public QabLib_Event {
  public:
    explicit Script(QabLib_EventDemo& demo) : demo_(demo) {}
    // The demo adds no commands of its own: an unknown one ends the turn.
    bool gameEvent(int32_t) override { return true; }
    void entryMessage(const std::string& title, const std::string& mes) override;

  private:
    // Stays valid because the demo owns the Parts that holds this script.
    QabLib_EventDemo& demo_;
};

class QabLib_EventDemo::Window : public QabLib_Message {
  public:
    bool checkCustomScript(bool) override { return true; }
};

class QabLib_EventDemo::List : public QabLib_ButtonList {
  public:
    // Set in start(); while it is null the list draws nothing.
    QabLib_Graphics* g = nullptr;

    // The frame is a larger ink rectangle painted first, 3 units out on each side: a button at x
    // 100, 200 wide, gets ink from 97 to 303. Only the first name is drawn, and an empty span
    // leaves the button blank.
    void drawButton(int32_t, std::span<const std::string> names, std::span<const int32_t>,
                    std::span<const int32_t>, int32_t x, int32_t y, int32_t w, int32_t h,
                    bool touchFlag) override {
        if (!g) return;
        fill(*g, kInk, 255, float(x) - 3, float(y) - 3, float(w) + 6, float(h) + 6);
        fill(*g, touchFlag ? kButtonLit : kButton, 255, float(x), float(y), float(w), float(h));
        if (!names.empty())
            text(*g, kInk, 30, names[0], float(x + w / 2), float(y + h / 2),
                 QabLib_Graphics::HCENTER | QabLib_Graphics::VCENTER);
    }
    void drawListUnder(int32_t x, int32_t y, int32_t w, int32_t h) override {
        if (g) fill(*g, kPanel, 200, float(x), float(y), float(w), float(h));
    }
};

// Holds the nested classes by value, so it must follow their definitions. listPtrs points into
// lists of the same object, so a Parts must stay where it was built; the demo keeps it on the
// heap.
struct QabLib_EventDemo::Parts {
    explicit Parts(QabLib_EventDemo& demo) : script(demo) {}
    Script script;
    Window window;
    std::array<List, 2> lists;
    std::array<QabLib_SelectList*, 2> listPtrs{};
};

// Remembers who is speaking so that libraryUpdate can hold that eventer. The number is not cleared
// when the message ends; it counts only while the window is active.
void QabLib_EventDemo::Script::entryMessage(const std::string& title, const std::string& mes) {
    demo_.messageEventer_ = playingNumber;
    demo_.window().setMessage(title, mes);
}

QabLib_EventDemo::QabLib_EventDemo() = default;
// Only the scene fields are taken. parts_ and started_ keep their defaults, so the copy builds its
// own pieces and runs its script from the beginning.
QabLib_EventDemo::QabLib_EventDemo(const QabLib_EventDemo& o)
    : QabLib_Part(o), script(o.script), firstEventer(o.firstEventer), talkSpeed(o.talkSpeed) {}
QabLib_EventDemo::~QabLib_EventDemo() = default;

// This and the two accessors below need start() to have built parts_; list() also needs n to be 0
// or 1.
QabLib_Event& QabLib_EventDemo::events() {
    return parts_->script;
}
QabLib_Message& QabLib_EventDemo::window() {
    return parts_->window;
}
QabLib_SelectList& QabLib_EventDemo::list(int n) {
    return parts_->lists[size_t(n)];
}

// Runs once. Without a host it returns before setting started_, so a later call can still do the
// work.
void QabLib_EventDemo::start() {
    if (started_ || !host()) return;
    started_ = true;
    QabLib_Host& h = *host();
    parts_ = std::make_unique<Parts>(*this);
    for (size_t i = 0; i < parts_->lists.size(); ++i) {
        parts_->lists[i].fastInit(8, 1, 1);
        parts_->lists[i].g = &h.graphics();
        parts_->listPtrs[i] = &parts_->lists[i];
    }
    Window& w = parts_->window;
    w.fastInit(&h.graphics(), kRows, kWindowX + 30, kWindowY + 56, kWindowX + kWindowW / 2, kRowPitch);
    w.setLineSizeMax(kWindowW - 110);
    w.fontSize = 26;
    // Colour numbers: 0 ink, 2 orange, 3 red, 4 blue.
    const int table[][3] = {{58, 44, 36}, {0, 0, 0}, {230, 120, 20}, {210, 40, 40}, {40, 110, 220}};
    // Components are numbered in one flat run, three to a colour: the green of colour 2 is 3 * 2 +
    // 1 = 7 and gets 120.
    for (int c = 0; c < 5; ++c)
        for (int k = 0; k < 3; ++k) w.setColor(3 * c + k, table[c][k]);
    w.setBackLog(8);
    Script& s = parts_->script;
    s.fastInit(&h.gSys(), 5, t_, p_, ef_, parts_->listPtrs);
    // A failure is only logged: started_ stays true, so there is no second attempt, and the demo
    // goes on drawing its slots.
    if (s.setEventer(script, firstEventer) < 0)
        std::fprintf(stderr, "tamago: event demo: cannot start eventer \"%s\" of bin/%s\n",
                     firstEventer.c_str(), script.c_str());
}

void QabLib_EventDemo::libraryUpdate(QabLib_Host& h) {
    if (!started_) start();
    if (!parts_) return;
    ++frames_;
    Script& s = parts_->script;
    Window& w = parts_->window;
    QabLib_GSystem& gs = h.gSys();

    // The eventer whose message shows waits for it to end; all wait while a list takes a choice.
    if (s.activeList < 0) s.playAll(w.isActive && messageEventer_ >= 0 ? 1 << messageEventer_ : 0);
    // Comes after the eventers' pass, so a message begun in this frame is processed in the same
    // frame.
    w.messageProc(talkSpeed, gs.checkClick() != 0);

    if (s.activeList >= 0 && s.activeList < int32_t(parts_->lists.size())) {
        QabLib_SelectList& l = parts_->lists[size_t(s.activeList)];
        int32_t chosen = l.checkExTouchSelect(gs);
        if (chosen < 0) chosen = l.checkTouchSelect(gs);
        if (chosen >= 0) {
            // A result of 1000 or more carries a flag beside the row: 1002 gives jump number 2
            // with the flag true, plain 2 gives the same number with it false.
            s.setJumpNumber(chosen % 1000);
            s.setSelected(s.activeList, chosen >= 1000, chosen % 1000);
            l.endProc();
            l.isDisp = false;
            // Releases the eventers; their pass for this frame is already behind, so they go on in
            // the next one.
            s.activeList = -1;
        }
    }
    for (List& l : parts_->lists) l.proc(gs);
    trace();
}

void QabLib_EventDemo::trace() {
    Trace& tr = engine().trace();
    if (!tr.enabled()) return;
    Script& s = parts_->script;
    tr.set("events.active", s.getPlayingCount());
    tr.set("events.ticks", t_[10]);
    tr.set("events.helper", t_[11]);
    tr.set("events.choice", t_[12]);
    // Bit 1 of the first flag word: a word of 2 gives 1, a word of 5 gives 0.
    tr.set("events.done", (ef_[0] >> 1) & 1);
    tr.set("events.subEvent", s.nowSubEvent);
    tr.set("message.active", parts_->window.isActive);
    tr.set("message.waiting", parts_->window.isMessageWaiting());
    tr.set("list.active", s.activeList);
}

void QabLib_EventDemo::drawSlots(QabLib_Graphics& g) {
    Script& s = parts_->script;
    text(g, kPanel, 40, "Event demo", 320, 40, QabLib_Graphics::HCENTER);
    // Two columns of eventer slots: whoever runs is lit, with its name and where it reads.
    for (int n = 0; n < s.eventMaxNumber && n < 4; ++n) {
        // Slot 3, for example, lands in column 1, row 1: x = 30 + 300 = 330, y = 120 + 152 = 272.
        const float x = 30 + float(n % 2) * (kSlotW + 20);
        const float y = kSlotTop + float(n / 2) * (kSlotH + 20);
        const bool on = s.isEventActive[size_t(n)] != 0;
        fill(g, on ? kAccent : kIdle, 255, x, y, kSlotW, kSlotH);
        text(g, on ? kInk : kPanel, 26, "slot " + std::to_string(n), x + 16, y + 12, QabLib_Graphics::LEFT);
        if (!on) continue;
        text(g, kInk, 28, s.getEventerName(n), x + 16, y + 48, QabLib_Graphics::LEFT);
        text(g, kInk, 18, "reads byte " + std::to_string(s.readPosition[size_t(n)]), x + 16, y + 94,
             QabLib_Graphics::LEFT);
    }
    const std::string status = "ticks " + std::to_string(t_[10]) + "   helper " + std::to_string(t_[11]) +
                               "   choice " + std::to_string(t_[12]);
    text(g, kPanel, 24, status, 320, 424, QabLib_Graphics::HCENTER);
}

void QabLib_EventDemo::drawWindow(QabLib_Graphics& g) {
    Window& w = parts_->window;
    if (!w.isDraw) return;
    fill(g, kInk, 255, kWindowX - 4, kWindowY - 4, kWindowW + 8, kWindowH + 8);
    fill(g, kPanel, 255, kWindowX, kWindowY, kWindowW, kWindowH);
    if (!w.title.empty()) {
        fill(g, kInk, 255, kWindowX + 16, kWindowY - 40, 188, 52);
        fill(g, kAccent, 255, kWindowX + 20, kWindowY - 36, 180, 44);
        text(g, kInk, 24, w.title, kWindowX + 110, kWindowY - 14,
             QabLib_Graphics::HCENTER | QabLib_Graphics::VCENTER);
    }
    w.drawMessage();
    // A blinking mark says a tap is awaited.
    if (w.isMessageWaiting() && (frames_ / 15) % 2 == 0) {
        // The mark shows for 15 frames and hides for 15. Its tip points down at (580, 1080),
        // inside the panel's lower right corner.
        const int x = kWindowX + kWindowW - 40, y = kWindowY + kWindowH - 36;
        g.setColor(kAccent.r, kAccent.g, kAccent.b, 255);
        g.drawTraiangles(x, y, x + 20, y, x + 10, y + 16);
    }
}

// Painted back to front: the lists cover the slots, and the message window covers both.
void QabLib_EventDemo::libraryDraw(QabLib_Host&, QabLib_Graphics& g) {
    if (!parts_) return;
    g.setColor(kBackground.r, kBackground.g, kBackground.b, 255);
    g.fillAll();
    drawSlots(g);
    for (List& l : parts_->lists) l.draw();
    drawWindow(g);
}

}  // namespace tamago
