// A headless engine drawing into a real off-screen SDL renderer with the UI runtime and a library host
// whose drawing and frame step are lambdas, for pixel checks of the library's graphics and touch.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/InputScript.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Ui.h"
#include "engine/world/World.h"
#include "lib/core/QabLib_Host.h"
#include "platform/sdl/SdlFont.h"
#include "tests/common/OffscreenRig.h"

namespace tamago::test {

class LambdaHost : public QabLib_Host {
  public:
    std::function<void(QabLib_Host&)> onUpdate;
    std::function<void(QabLib_Graphics&)> onDraw;

  protected:
    void libraryUpdate() override {
        if (onUpdate) onUpdate(*this);
    }
    void libraryDraw(QabLib_Graphics& g) override {
        if (onDraw) onDraw(g);
    }
};

// The headless platform plus raw events handed in per frame (touches, which input scripts don't make).
class InjectingPlatform : public HeadlessPlatform {
  public:
    using HeadlessPlatform::HeadlessPlatform;
    void poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) override {
        HeadlessPlatform::poll(input, app);
        ++frame_;
        if (auto it = events.find(frame_); it != events.end())
            input.insert(input.end(), it->second.begin(), it->second.end());
        if (auto it = appEvents.find(frame_); it != appEvents.end())
            app.insert(app.end(), it->second.begin(), it->second.end());
    }
    std::map<uint64_t, std::vector<InputEvent>> events;  // by frame, counted from 1
    std::map<uint64_t, std::vector<AppEvent>> appEvents;

  private:
    uint64_t frame_ = 0;
};

class QabDrawRig : public OffscreenRig<InjectingPlatform> {
  public:
    // A w x h screen (black) with a host of base size baseW x baseH; `script` is a headless input script.
    QabDrawRig(int w, int h, int baseW, int baseH, const std::string& script = "") : OffscreenRig(w, h) {
        if (!script.empty()) {
            InputScript parsed;
            std::string error;
            if (InputScript::parse(script, parsed, error))
                platform_.setScript(parsed);
            else
                ADD_FAILURE() << error;
        }
        engine_ = std::make_unique<Engine>(EngineConfig{dir_.path(), dir_.path() / "data"}, &platform_);
        engine_->addDrawPass(&world_);
        ui_ = installUi(*engine_, createSdlFontService());
        gui_ = installGui(*engine_);
        addCamera(*engine_, 1, {0, 0, 0, 1});
        SceneObject& o = engine_->createObject("Library");
        host_ = &o.add<LambdaHost>();
        host_->baseWidth = baseW;
        host_->baseHeight = baseH;
    }

    Engine& engine() { return *engine_; }
    LambdaHost& host() { return *host_; }
    QabLib_GSystem& gs() { return host_->gSys(); }
    Image frame() {
        engine_->runFrame();
        return offscreen_->device().readPixels();
    }

  private:
    WorldPass world_;
    std::unique_ptr<Engine> engine_;
    UiHandle ui_;
    GuiHandle gui_;
    LambdaHost* host_ = nullptr;
};

}  // namespace tamago::test
