// The probe components.
#include "platform/engine/Probe.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"

namespace tamago {

// The list belongs to the process, not to an engine, so entries from successive engines pile up in
// it until a caller empties it through this reference.
std::vector<std::string>& ProbeLog::entries() {
    static std::vector<std::string> log;
    return log;
}

void ProbeLog::add(Component& from, const std::string& label, const char* what) {
    std::string entry = label + ":" + what;
    // The trace must get the entry first, because the next line moves the string away.
    from.engine().trace().push("probe", entry);
    entries().push_back(std::move(entry));
}

void ProbeSingleton::awake() {
    ProbeLog::add(*this, label, "awake");
    // Only an instance whose object already survives scene loads counts as the earlier one. Of two
    // in the same scene, the first to awake marks its object below and the second then finds it.
    for (ProbeSingleton* other : engine().findAll<ProbeSingleton>(true))
        if (other != this && other->object().survivesSceneLoad()) {
            ProbeLog::add(*this, label, "duplicate");
            engine().destroy(*this);
            // Leaving here keeps a duplicate from marking its own object as a survivor.
            return;
        }
    engine().keepAcrossScenes(object());
}

void ProbeSceneSwitcher::update() {
    // Testing for equality rather than "at least" requests the load on one update, not on each one
    // after it.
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
    // The routine is suspended here while updates go on, so its entry can land after those of the
    // recorder added in update().
    co_await waitForSeconds(waitSeconds);
    ProbeLog::add(*this, addedLabel, "routine");
}

void registerProbeKinds(Registry& registry) {
    registry.add<ProbeRecorder>("ProbeRecorder").field("label", &ProbeRecorder::label);
    registry.add<ProbeSingleton>("ProbeSingleton").field("label", &ProbeSingleton::label);
    registry.add<ProbeSceneSwitcher>("ProbeSceneSwitcher")
        .field("nextScene", &ProbeSceneSwitcher::nextScene)
        .field("afterFrames", &ProbeSceneSwitcher::afterFrames);
    registry.add<ProbeSpawner>("ProbeSpawner")
        .field("addedLabel", &ProbeSpawner::addedLabel)
        .field("atFrame", &ProbeSpawner::atFrame)
        .field("waitSeconds", &ProbeSpawner::waitSeconds);
}

}  // namespace tamago
