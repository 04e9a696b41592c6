// Registration of the sample kinds: the probe components and the demo scene's components.
#include "samples/engine/SampleKinds.h"

#include "engine/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/world/SpriteRenderer.h"
#include "samples/engine/DemoCapture.h"
#include "samples/engine/DemoFlagLamp.h"
#include "samples/engine/DemoSpinner.h"
#include "samples/engine/DemoUi.h"
#include "samples/engine/Probe.h"

namespace tamago {

// Gives the registry a name for each sample component, with member pointers for its fields and, on
// some, methods for its ops. registerSampleKinds calls registerProbeKinds itself, so a program
// needs one of the two calls, and making both would add the probe kinds twice. The quoted names
// are separate from the C++ names, so renaming a member leaves its registered name as it was.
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

void registerSampleKinds(Registry& registry) {
    registerProbeKinds(registry);
    // World.
    registry.add<DemoSpinner>("DemoSpinner")
        .field("degreesPerSecond", &DemoSpinner::degreesPerSecond)
        .op("Reverse", &DemoSpinner::Reverse);
    registry.add<DemoCapture>("DemoCapture")
        .field("thumbnail", &DemoCapture::thumbnail)
        .field("thumbnailHeight", &DemoCapture::thumbnailHeight)
        .field("atFrame", &DemoCapture::atFrame)
        .op("Capture", &DemoCapture::Capture);
    // Animation.
    registry.add<DemoFlagLamp>("DemoFlagLamp")
        .field("lit", &DemoFlagLamp::lit)
        .field("timesLit", &DemoFlagLamp::timesLit);
    // UI.
    registry.add<DemoTextCycler>("DemoTextCycler")
        .field("target", &DemoTextCycler::target)
        .field("texts", &DemoTextCycler::texts)
        .op("Next", &DemoTextCycler::Next);
    // `amount` is not registered: it is what SetAmount last received. New values in `from` or `to`
    // show only after the next SetAmount call.
    registry.add<DemoTint>("DemoTint")
        .field("image", &DemoTint::image)
        .field("sprite", &DemoTint::sprite)
        .field("from", &DemoTint::from)
        .field("to", &DemoTint::to)
        .op("SetAmount", &DemoTint::SetAmount);
    // Both fields are read in start, so changing `count` afterwards does not add or remove cells.
    registry.add<DemoGridFiller>("DemoGridFiller")
        .field("cellTemplate", &DemoGridFiller::cellTemplate)
        .field("count", &DemoGridFiller::count);
    // The label is read at each onGui call, so a new value shows at the next one.
    registry.add<DemoGuiShapes>("DemoGuiShapes").field("label", &DemoGuiShapes::label);
}

}  // namespace tamago
