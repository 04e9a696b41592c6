// The game's real scenes on a screen of any shape, drawn by nobody: every kind, the UI's input, animation
// and the simulated ad network, a platform whose size and safe area the test sets (and may change
// between frames, as a window's resize does), and taps aimed at an object's rectangle on the screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/SaveCommand.h"
#include "app/UndrawnGame.h"
#include "engine/ui/Layout.h"
#include "game/progress/GameDataManager.h"
#include "game/progress/SaveNoticeScript.h"
#include "game/round/GameMainController.h"
#include "game/round/RoundPause.h"
#include "game/shell/SceneChangeManager.h"
#include "game/title/GameTitleControllerScript.h"
#include "game/title/TitleButtons.h"
#include "tests/common/TempDir.h"
#include "tests/game/FedPlatform.h"

namespace tamago::test {

// A screen shape as the tests name it: pixels and the safe area from the top-left, as `--safe-area`.
struct ScreenShape {
    std::string name;
    int w, h;
    RectF safe;  // top-left origin; empty: the whole screen
};

class ShapeRig {
  public:
    explicit ShapeRig(const ScreenShape& shape,
                      SimulatedAdsConfig::Fill fill = SimulatedAdsConfig::Fill::Fill)
        : fill_(fill) {
        reshape(shape);
    }
    ~ShapeRig() {
        game_.reset();
        engine_.reset();
        GameMainController::rewardFinish = true;
        ButtonStop::isPaused = false;
    }

    // `tamago save set …` on this rig's data folder, before the engine starts.
    void saveSet(std::vector<std::string> args) {
        args.insert(args.begin(), "set");
        for (std::string extra : {std::string("--data-dir"), data_.path().string(),
                                  std::string("--resources"), std::string(TAMAGO_RESOURCES_DIR)})
            args.push_back(extra);
        ASSERT_EQ(runSaveCommand(std::move(args), "/nonexistent/tamago"), 0);
    }

    void start(const std::string& scene, int frames = 1) {
        GameDataManager::BeginNewRun();
        SaveNoticeScript::BeginNewRun();
        SceneChangeManager::BeginNewRun();
        GameTitleControllerScript::BeginNewRun();
        title_btn_start1::BeginNewRun();
        EngineConfig config{TAMAGO_RESOURCES_DIR, data_.path()};
        config.seed = 3;
        config.seeded = true;
        engine_ = std::make_unique<Engine>(config, &platform_);
        game_ = std::make_unique<UndrawnGame>(*engine_, fill_);
        ASSERT_EQ(engine_->loadSceneNow(scene), "") << engine_->lastError();
        run(frames);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine_->runFrame();
    }
    // Runs until `done` holds, at most `limit` frames; answers whether it did.
    template <class F>
    bool runUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            engine_->runFrame();
        }
        return done();
    }
    void reshape(const ScreenShape& s) {
        platform_.width = s.w;
        platform_.height = s.h;
        platform_.safeTopLeft = s.safe;
    }

    // Press and release on the centre of the object's rectangle; false when it has none on screen.
    bool tap(const std::string& path) {
        SceneObject* o = engine_->find(path);
        if (!o) return false;
        auto r = screenRect(*o, *engine_);
        if (!r) return false;
        const Vec2 at{r->x + r->w / 2, r->y + r->h / 2};
        platform_.input.push_back({InputEvent::Type::PointerDown, at});
        run(1);
        platform_.input.push_back({InputEvent::Type::PointerUp, at});
        run(1);
        return true;
    }
    void back(int frames = 1) {
        platform_.input.push_back({InputEvent::Type::Back, {}});
        run(frames);
    }
    void background() {
        platform_.app.push_back(AppEvent::Pause);
        run(1);
    }

    Engine& engine() { return *engine_; }
    SimulatedAdsNetwork& ads() { return game_->ads; }
    FedPlatform& platform() { return platform_; }
    template <class T>
    T* at(const std::string& path) {
        SceneObject* o = engine_->find(path);
        return o ? o->get<T>() : nullptr;
    }

  private:
    TempDir data_;
    FedPlatform platform_;
    SimulatedAdsConfig::Fill fill_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<UndrawnGame> game_;
};

}  // namespace tamago::test
