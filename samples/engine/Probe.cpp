// The probe components.
#include "samples/engine/Probe.h"

#include "engine/Engine.h"

namespace tamago {

// The probes report through ProbeLog::add, which pushes an entry to the trace and then to one list
// shared by the whole process. The spawner's recorder and routine log under the same label.
std::vector<std::string>& ProbeLog::entries() {
    static std::vector<std::string> log;
    return log;
}

void ProbeLog::add(Component& from, const std::string& label, const char* what) {
    std::string entry = label + ":" + what;
    from.engine().trace().push("probe", entry);
    auto& log = entries();
    // The entry after the 4096th adds the note, making the size 4097, so neither branch matches
    // again.
    if (log.size() < kMaxEntries)
        log.push_back(std::move(entry));
    else if (log.size() == kMaxEntries)
        log.emplace_back(kTruncated);
}

void ProbeSingleton::awake() {
    ProbeLog::add(*this, label, "awake");
    for (ProbeSingleton* other : engine().findAll<ProbeSingleton>(true))
        if (other != this && other->object().survivesSceneLoad()) {
            ProbeLog::add(*this, label, "duplicate");
            engine().destroy(*this);
            return;
        }
    engine().keepAcrossScenes(object());
}

void ProbeSceneSwitcher::update() {
    // Equality makes the request happen once; since frames_ is raised first, afterFrames = 0 never
    // loads a scene.
    if (++frames_ == afterFrames && !nextScene.empty()) engine().loadScene(nextScene);
}

void ProbeSpawner::start() {
    startRoutine(waitThenLog());
}

void ProbeSpawner::update() {
    if (++frames_ == atFrame) {
        object().add<ProbeRecorder>(addedLabel);
    }
}

Routine ProbeSpawner::waitThenLog() {
    co_await waitForSeconds(waitSeconds);
    ProbeLog::add(*this, addedLabel, "routine");
}

}  // namespace tamago
