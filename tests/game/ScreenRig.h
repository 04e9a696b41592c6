// An engine over the built resources with the game's kinds, the UI, animation and a real off-screen
// renderer, so the game's own scene files run as they do in the program; the data folder is temporary.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Kinds.h"
#include "app/SaveCommand.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/anim/Animation.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Ui.h"
#include "game/progress/GameDataManager.h"
#include "game/progress/SaveNoticeScript.h"
#include "game/shell/SceneChangeManager.h"
#include "platform/sdl/SdlFont.h"
#include "tests/common/OffscreenRig.h"

namespace tamago::test {

class ScreenRig : public OffscreenRig<> {
  public:
    explicit ScreenRig(SystemLanguage language = SystemLanguage::Japanese, int w = 540, int h = 960)
        : OffscreenRig(w, h), language_(language) {}

    std::filesystem::path data() const { return dir_.path() / "data"; }
    // The resource folder the next start() uses (the built one unless a test gives another).
    void useResources(std::filesystem::path root) { resources_ = std::move(root); }

    // `tamago save set …` on this rig's data folder, before the engine starts.
    void saveSet(std::vector<std::string> args) {
        args.insert(args.begin(), "set");
        for (std::string extra : {std::string("--data-dir"), data().string(), std::string("--resources"),
                                  std::string(TAMAGO_RESOURCES_DIR)})
            args.push_back(extra);
        ASSERT_EQ(runSaveCommand(std::move(args), "/nonexistent/tamago"), 0);
    }

    // Starts the engine in `scene` and runs `frames` frames. `beforeLoad` runs once the app-wide state
    // is fresh (a round's score), `afterLoad` once the scene's objects exist, before their first frame.
    void start(const std::string& scene, int frames = 1, const std::function<void()>& beforeLoad = {},
               const std::function<void()>& afterLoad = {}) {
        GameDataManager::BeginNewRun();
        SaveNoticeScript::BeginNewRun();
        SceneChangeManager::BeginNewRun();
        if (beforeLoad) beforeLoad();
        EngineConfig config{resources_, data()};
        config.language = language_;
        engine_ = std::make_unique<Engine>(config, &platform_);
        registerAllKinds(engine_->registry());
        ui_ = installUi(*engine_, createSdlFontService());
        gui_ = installGui(*engine_);
        animation_ = installAnimation(*engine_);
        ASSERT_EQ(engine_->loadSceneNow(scene), "");
        if (afterLoad) afterLoad();
        run(frames);
    }
    // Changes scene as the game does (the long-lived manager object stays): `between` runs once the
    // new scene's objects exist, before their first frame.
    void change(const std::string& scene, int frames = 1, const std::function<void()>& between = {}) {
        engine_->loadScene(scene);
        run(1);
        ASSERT_EQ(engine_->sceneName(), scene) << engine_->lastError();
        if (between) between();
        run(frames);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine_->runFrame();
    }

    Engine& engine() { return *engine_; }
    template <class T>
    T* at(const std::string& path) {
        SceneObject* o = engine_->find(path);
        return o ? o->get<T>() : nullptr;
    }

  private:
    SystemLanguage language_;
    std::filesystem::path resources_ = TAMAGO_RESOURCES_DIR;
    std::unique_ptr<Engine> engine_;
    UiHandle ui_;
    GuiHandle gui_;
    std::unique_ptr<AnimationRuntime> animation_;
};

}  // namespace tamago::test
