// Components of the engine_probe scene, which shows the lifecycle order, survival across scene loads
// and the duplicate-singleton rule. Each callback is written to ProbeLog and to the trace ("probe").
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

namespace tamago {

// The probe scenes switch back and forth for as long as they run, so the log keeps only its first
// kMaxEntries entries and then one "log truncated" note; the trace still gets every entry.
struct ProbeLog {
    static constexpr size_t kMaxEntries = 4096;
    static constexpr const char* kTruncated = "log truncated";
    static std::vector<std::string>& entries();
    static void add(Component& from, const std::string& label, const char* what);
};

// Records its callbacks; the per-frame ones only the first time.
class ProbeRecorder : public Component {
  public:
    explicit ProbeRecorder(std::string label = "probe") : label(std::move(label)) {}
    std::string label;

    void awake() override { ProbeLog::add(*this, label, "awake"); }
    void start() override { ProbeLog::add(*this, label, "start"); }
    void fixedUpdate() override { once(fixed_, "fixedUpdate"); }
    void update() override {
        ++updates;
        once(update_, "update");
    }
    void lateUpdate() override { once(late_, "lateUpdate"); }
    void onGui() override { once(gui_, "onGui"); }
    void onApplicationPause(bool paused) override {
        ProbeLog::add(*this, label, paused ? "pause" : "resume");
    }
    void onDestroy() override { ProbeLog::add(*this, label, "onDestroy"); }

    int updates = 0;

  private:
    void once(bool& flag, const char* what) {
        if (!flag) ProbeLog::add(*this, label, what);
        flag = true;
    }
    bool fixed_ = false, update_ = false, late_ = false, gui_ = false;
};

// One per app: keeps its object across scene loads; a later copy removes itself in awake.
class ProbeSingleton : public Component {
  public:
    std::string label = "singleton";
    void awake() override;
    void start() override { ProbeLog::add(*this, label, "start"); }
    void update() override { once(update_, "update"); }
    void onDestroy() override { ProbeLog::add(*this, label, "onDestroy"); }

  private:
    void once(bool& flag, const char* what) {
        if (!flag) ProbeLog::add(*this, label, what);
        flag = true;
    }
    bool update_ = false;
};

// Loads `nextScene` after `afterFrames` frame steps.
class ProbeSceneSwitcher : public Component {
  public:
    std::string nextScene;
    int afterFrames = 30;
    void update() override;

  private:
    int frames_ = 0;
};

// Adds a ProbeRecorder labelled `addedLabel` to its object in the middle of frame step `atFrame`,
// and starts a routine that waits `waitSeconds` of scaled time, then logs "<label>:routine".
class ProbeSpawner : public Component {
  public:
    std::string addedLabel = "added";
    int atFrame = 3;
    float waitSeconds = 0.25f;
    void start() override;
    void update() override;

  private:
    Routine waitThenLog();
    int frames_ = 0;
};

}  // namespace tamago
