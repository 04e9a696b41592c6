// The scene component that hosts the library's self-drawn parts: it feeds the system object's touch
// slots from the engine's pointer and touch events, latches them once per frame, and owns the
// graphics object bound to the frame's immediate-mode pass.
//
// Coordinate space. Everything the library sees is in the host's logical space: `baseWidth` x
// `baseHeight` units (640 x 1136 unless the scene says otherwise), x right, y down, the origin at the
// top-left of the base area. The base area is fitted whole into the screen and centred; the spare room
// is the letterbox margin, visible from -orgX to baseWidth + orgX and from -orgY to baseHeight + orgY
// (QabLib_Graphics::fillAll covers it). Touch points are given to the checks in the same units, so a
// rectangle drawn with fillRect(x, y, w, h) is the rectangle to pass to checkClickRect(x, y, w, h).
//
// One frame:
//   before every component's update  the frame's pointer/touch events -> touchesBegan/Moved/Ended,
//                                    Escape -> keyPressed/keyReleased, then setClicked()
//   host update                      libraryUpdate(), then each attached part's libraryUpdate(host)
//   host onGui                       resize/SetGUIView when the screen changed, libraryDraw(g), each
//                                    part's libraryDraw(host, g), the debug rectangles when on, drReset()
// So a part's checks always see this frame's events, and what it draws lands in this frame.
//
// Two ways to build on it:
//   - derive from QabLib_Host and override libraryUpdate() / libraryDraw(g) (one component does all);
//   - derive a component from QabLib_Part and place it on the host's object or below it; it attaches
//     itself on awake and is called in order of attachment (earlier parts draw underneath).
//
// The system object is the app's one when it is published as the engine's QabLib_GSystem service (for
// as long as it lives) or handed over with attachSystem(), and the host's own otherwise; either way the
// host sets its tick source to the engine's clock (headless runs repeat exactly) and calls allInit.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Graphics.h"

namespace tamago {

class QabLib_Host;

// A component driven by the nearest QabLib_Host (on its object or an ancestor; else the first in the scene).
class QabLib_Part : public Component {
  public:
    QabLib_Part() = default;
    // A copy (instantiate) attaches itself to a host on its own awake.
    QabLib_Part(const QabLib_Part& o) : Component(o) {}

    void awake() override;
    void onDestroy() override;
    // Called by the host after setClicked, in the frame step.
    virtual void libraryUpdate(QabLib_Host&) {}
    // Called by the host in the immediate-mode pass.
    virtual void libraryDraw(QabLib_Host&, QabLib_Graphics&) {}
    QabLib_Host* host() const { return host_.get(); }

  private:
    friend class QabLib_Host;
    Ref<QabLib_Host> host_;
};

class QabLib_Host : public Component {
  public:
    // A slot's platform id for the mouse (touch ids come from the platform).
    static constexpr int32_t kMouseId = 0x40000000;

    QabLib_Host();
    QabLib_Host(const QabLib_Host& o);
    ~QabLib_Host() override;

    // --- scene fields
    int baseWidth = 640;
    int baseHeight = 1136;
    bool debugRects = false;    // record and outline every queried rectangle (drCheck), switched on change
    bool blindMargins = false;  // cover the letterbox margins in black after the parts have drawn

    // --- what the parts use
    QabLib_GSystem& gSys();
    QabLib_Graphics& graphics() { return graphics_; }
    // Use `system` (for example the app's one) instead of the host's own; none goes back to its own.
    void attachSystem(QabLib_GSystem* system);
    void attach(QabLib_Part& part);
    void detach(QabLib_Part& part);
    // An engine pointer position (pixels, origin bottom-left) in logical units.
    Vec2 toLibrary(Vec2 enginePixels) const;
    void SetDebugRects(int on) { debugRects = on != 0; }

    // --- component
    void awake() override;
    void update() override;
    void onGui() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

  protected:
    virtual void libraryUpdate() {}
    virtual void libraryDraw(QabLib_Graphics&) {}

  private:
    class Feeder;
    friend class Feeder;
    // Runs before every component's update: the frame's events into the touch slots, then setClicked.
    void feedInput();
    int slotOf(int32_t id);
    int freeSlot();
    void begin(int32_t id, Vec2 p);
    void end(int32_t id, Vec2 p);
    void fitView();

    // Runtime state is per instance: a copy (instantiate) starts fresh.
    template <class T>
    struct Fresh {
        T value{};
        Fresh() = default;
        Fresh(const Fresh&) {}
        Fresh& operator=(const Fresh&) { return *this; }
    };

    Fresh<std::unique_ptr<QabLib_GSystem>> own_;
    QabLib_GSystem* system_ = nullptr;
    QabLib_Graphics graphics_;
    Fresh<std::unique_ptr<Feeder>> feeder_;
    std::vector<Ref<QabLib_Part>> parts_;
    // Fingers cancelled by a pause that the platform still reports: ignored until they lift.
    std::vector<int32_t> cancelled_;
    int viewW_ = 0, viewH_ = 0;
    bool shownDebugRects_ = false;
};

}  // namespace tamago
