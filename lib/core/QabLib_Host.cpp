// The library's host component: input into the touch slots before the frame step, the parts' update,
// and their drawing through the graphics object in the immediate-mode pass.
#include "lib/core/QabLib_Host.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/gui/Gui.h"

namespace tamago {

// --- parts -----------------------------------------------------------------------------------------------

void QabLib_Part::awake() {
    // The search starts at the part's own object and climbs, so the nearest host wins over one
    // further up. With no host anywhere, host_ stays null and the part is never driven until
    // something attaches it.
    QabLib_Host* found = nullptr;
    for (SceneObject* o = &object(); o && !found; o = o->parent()) found = o->get<QabLib_Host>();
    if (!found) found = engine().findFirst<QabLib_Host>();
    if (found) found->attach(*this);
}

void QabLib_Part::onDestroy() {
    if (QabLib_Host* h = host_.get()) h->detach(*this);
}

// --- host ------------------------------------------------------------------------------------------------

class QabLib_Host::Feeder : public EngineSystem {
  public:
    explicit Feeder(QabLib_Host& host) : host_(host) {}
    void beforeUpdate(Engine&) override {
        // The feeder stays registered until the host is destroyed, so a disabled host has to be
        // skipped here on each frame.
        if (host_.isActiveAndEnabled()) host_.feedInput();
    }

  private:
    QabLib_Host& host_;
};

QabLib_Host::QabLib_Host() = default;
// Only the scene fields are copied. Copying system_ as well could leave the copy pointing at a
// system owned by the original; left null, it is resolved again in the copy's own awake.
QabLib_Host::QabLib_Host(const QabLib_Host& o)
    : Component(o),
      baseWidth(o.baseWidth),
      baseHeight(o.baseHeight),
      debugRects(o.debugRects),
      blindMargins(o.blindMargins) {}
// Defined here because destroying the unique_ptr to Feeder needs the complete type, which the
// header only declares.
QabLib_Host::~QabLib_Host() = default;

QabLib_GSystem& QabLib_Host::gSys() {
    if (system_) return *system_;
    // Created on first need and then kept, so going back to the host's own system finds the same
    // object again.
    if (!own_.value) own_.value = std::make_unique<QabLib_GSystem>(engine());
    system_ = own_.value.get();
    return *system_;
}

void QabLib_Host::attachSystem(QabLib_GSystem* system) {
    system_ = system;
    // A null argument has just cleared system_, so this call falls back to the host's own system.
    QabLib_GSystem& gs = gSys();
    gs.allInit(engine().targetFrameRate());
    // The clock callback captures the engine pointer by value and not the host, since a shared
    // system may outlive this host. At 2.5 s it returns 2501.
    Engine* e = &engine();
    // Milliseconds of the engine's real-time clock, never 0 (0 marks a slot as not pressed).
    gs.setTickSource([e] { return 1 + int64_t(std::floor(e->time().realtimeSinceStartup() * 1000.0)); });
    graphics_.gSys = &gs;
}

void QabLib_Host::awake() {
    // A system handed over before awake is kept. A missing service yields null, which attachSystem
    // turns into the host's own system.
    if (!system_) attachSystem(engine().service<QabLib_GSystem>());
    graphics_.fastInit(engine().service<Gui>(), GuiStyle{});
    feeder_.value = std::make_unique<Feeder>(*this);
    engine().addSystem(feeder_.value.get());
    fitView();
}

void QabLib_Host::onDestroy() {
    // The engine was given a raw pointer to an object this host owns, so it must be unregistered
    // before the host goes away.
    if (feeder_.value) engine().removeSystem(feeder_.value.get());
    for (auto& p : parts_)
        if (QabLib_Part* part = p.get()) part->host_ = nullptr;
    parts_.clear();
}

void QabLib_Host::attach(QabLib_Part& part) {
    // Detaching first prevents a double entry; attaching a part again moves it to the end, where
    // it is drawn on top of the others.
    detach(part);
    part.host_ = this;
    parts_.push_back(&part);
}

void QabLib_Host::detach(QabLib_Part& part) {
    // The same pass also sweeps out references whose part no longer exists.
    std::erase_if(parts_, [&](const Ref<QabLib_Part>& r) { return !r || r.get() == &part; });
    if (part.host_.get() == this) part.host_ = nullptr;
}

void QabLib_Host::fitView() {
    const int w = engine().screenWidth(), h = engine().screenHeight();
    // Runs at least twice a frame, so unchanged sizes return early. Comparing the base size too
    // lets a changed scene field refit the view without a screen resize.
    if (w == viewW_ && h == viewH_ && graphics_.baseWidth == baseWidth && graphics_.baseHeight == baseHeight)
        return;
    viewW_ = w, viewH_ = h;
    graphics_.init(w, h, baseWidth, baseHeight);
    // The base area fitted whole and centred; the letterbox margins share the spare room evenly.
    const float s = graphics_.screenScale;
    // For example, a 1280 x 2400 screen with base 640 x 1136 and scale 2 gives offsets (1280 -
    // 1280) / 2 = 0 and (2400 - 2272) / 2 = 64.
    graphics_.SetGUIView((float(w) - float(baseWidth) * s) / 2, (float(h) - float(baseHeight) * s) / 2, s);
}

Vec2 QabLib_Host::toLibrary(Vec2 p) const {
    // A scale of zero is replaced by 1 to avoid dividing by it. With offset (0, 64), scale 2 and
    // screen height 2400, the pixel (640, 1200) becomes (320, 568), the centre of the base area.
    const float s = graphics_._GUIscale != 0 ? graphics_._GUIscale : 1;
    const float fromTop = float(engine().screenHeight()) - p.y;
    return {(p.x - graphics_._offset.x) / s, (fromTop - graphics_._offset.y) / s};
}

// --- input -----------------------------------------------------------------------------------------------

int QabLib_Host::slotOf(int32_t id) {
    QabLib_GSystem& gs = gSys();
    for (int i = 0; i < QabLib_GSystem::TOUCH_MAX; ++i)
        if (gs.getMTouch(i) == id) return i;
    return -1;
}

int QabLib_Host::freeSlot() {
    // Free slots report the id -1, so looking that id up gives the lowest free one. This is why no
    // real touch may be passed on as -1.
    return slotOf(-1);
}

void QabLib_Host::begin(int32_t id, Vec2 p) {
    if (slotOf(id) >= 0) end(id, p);  // a lost release: close the old touch first
    const int slot = freeSlot();
    if (slot < 0) return;  // a sixth finger is not tracked
    const Vec2 l = toLibrary(p);
    // Floor, not truncation, keeps points just outside the top or left edge negative: -0.5 becomes
    // -1 instead of landing on 0.
    gSys().touchesBegan(slot, id, int32_t(std::floor(l.x)), int32_t(std::floor(l.y)));
}

void QabLib_Host::end(int32_t id, Vec2 p) {
    const int slot = slotOf(id);
    if (slot < 0) return;
    const Vec2 l = toLibrary(p);
    gSys().touchesEnded(slot, id, int32_t(std::floor(l.x)), int32_t(std::floor(l.y)));
}

void QabLib_Host::feedInput() {
    // Must precede every toLibrary call below, or events after a resize would be converted with
    // the old offset and scale.
    fitView();
    QabLib_GSystem& gs = gSys();
    const Input& in = engine().input();
    const auto& touches = in.touches();
    auto isFinger = [&](int id) {
        return std::any_of(touches.begin(), touches.end(), [id](const Touch& t) { return t.id == id; });
    };
    // The mouse; the pointer events a finger also makes are left to the touch list.
    for (const InputEvent& e : in.pointerEvents()) {
        if (!touches.empty() && isFinger(e.touchId)) continue;
        switch (e.type) {
            case InputEvent::Type::PointerDown:
                begin(kMouseId, e.position);
                break;
            case InputEvent::Type::PointerUp:
                end(kMouseId, e.position);
                break;
            case InputEvent::Type::PointerMove:
                // Without a slot the mouse button is not being tracked as down, so plain hovering
                // is dropped.
                if (const int slot = slotOf(kMouseId); slot >= 0) {
                    const Vec2 l = toLibrary(e.position);
                    gs.touchesMoved(slot, int32_t(std::floor(l.x)), int32_t(std::floor(l.y)));
                }
                break;
            default:
                break;
        }
    }
    for (const Touch& t : touches) {
        if (std::find(cancelled_.begin(), cancelled_.end(), t.id) != cancelled_.end()) continue;
        const int32_t id = t.id == -1 ? kMouseId - 1 : t.id;  // -1 means a free slot
        const Vec2 l = toLibrary(t.position);
        const int slot = slotOf(id);
        switch (t.phase) {
            case TouchPhase::Began:
                begin(id, t.position);
                break;
            // A move without a slot starts the touch late, for instance when all slots were taken
            // as the finger landed. Stationary does the same, so a resting finger is picked up
            // once a slot frees.
            case TouchPhase::Moved:
                if (slot >= 0)
                    gs.touchesMoved(slot, int32_t(std::floor(l.x)), int32_t(std::floor(l.y)));
                else
                    begin(id, t.position);
                break;
            case TouchPhase::Ended:
                // Down and up within one frame: the touch still happened.
                if (slot < 0) begin(id, t.position);
                end(id, t.position);
                break;
            case TouchPhase::Stationary:
                if (slot < 0) begin(id, t.position);
                break;
        }
    }
    // Runs after the touch loop so that the Ended report of a cancelled finger is still skipped;
    // the id is dropped in that same frame and can be used by a new touch.
    std::erase_if(cancelled_, [&](int32_t id) {
        return std::none_of(touches.begin(), touches.end(),
                            [id](const Touch& t) { return t.id == id && t.phase != TouchPhase::Ended; });
    });
    // A finger the platform no longer reports (the app was paused) is cancelled, not released.
    for (int i = 0; i < QabLib_GSystem::TOUCH_MAX; ++i) {
        const int32_t id = gs.getMTouch(i);
        if (id >= 0 && id != kMouseId && !isFinger(id == kMouseId - 1 ? -1 : id)) gs.touchesCancelled(i);
    }
    if (in.backPressed()) {
        gs.keyPressed(QabLib_GSystem::kEscapeKey);
        gs.keyReleased(QabLib_GSystem::kEscapeKey);
    }
    // The field switches the overlay when it changes; a part may also switch it with setDebugRect.
    if (debugRects != shownDebugRects_) gs.setDebugRect(shownDebugRects_ = debugRects);
    gs.setClicked();
}

void QabLib_Host::onApplicationPause(bool paused) {
    if (!paused) return;
    QabLib_GSystem& gs = gSys();
    for (int i = 0; i < QabLib_GSystem::TOUCH_MAX; ++i) {
        const int32_t id = gs.getMTouch(i);
        // Stored in the platform's form, with the substitute id turned back into -1, because
        // feedInput compares this list with the raw touch id. The mouse is left out as it never
        // goes through the touch list.
        if (id >= 0 && id != kMouseId) cancelled_.push_back(id == kMouseId - 1 ? -1 : id);
        gs.touchesCancelled(i);
    }
}

// --- frame -----------------------------------------------------------------------------------------------

void QabLib_Host::update() {
    libraryUpdate();
    // A part detached during the loop is still called this frame if it is alive and enabled, while
    // one attached now waits for the next.
    const auto parts = parts_;  // a part may attach or detach others while it runs
    for (const auto& p : parts)
        if (QabLib_Part* part = p.get(); part && part->isActiveAndEnabled()) part->libraryUpdate(*this);
}

void QabLib_Host::onGui() {
    // Binds again when awake left the graphics object without its mat.
    if (!graphics_.mat) graphics_.fastInit(engine().service<Gui>(), GuiStyle{});
    fitView();
    libraryDraw(graphics_);
    const auto parts = parts_;
    for (const auto& p : parts)
        if (QabLib_Part* part = p.get(); part && part->isActiveAndEnabled())
            part->libraryDraw(*this, graphics_);
    if (blindMargins) {
        graphics_.setColor(0, 0, 0, 255);
        graphics_.braindLeftRight();
        graphics_.braindTopBotton();
    }
    QabLib_GSystem& gs = gSys();
    // Drawn after the margins, so the black bars cannot cover the outlines.
    if (gs.drCheck) gs.drDraw(graphics_);
    gs.drReset();
}

}  // namespace tamago
