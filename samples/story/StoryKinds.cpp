// The scripting samples' kinds (the story demo and the event demo), fields and operations.
#include "samples/story/StoryKinds.h"

#include "engine/Registry.h"
#include "samples/story/QabLib_EventDemo.h"
#include "samples/story/StoryDemo.h"

namespace tamago {

void registerAdventureKinds(Registry& registry) {
    registry.add<StoryDemo>("StoryDemo")
        .field("script", &StoryDemo::script)
        .field("characters", &StoryDemo::characters)
        .field("firstEventer", &StoryDemo::firstEventer)
        .field("holdFrames", &StoryDemo::holdFrames)
        .field("fadeSpeed", &StoryDemo::fadeSpeed);
    registry.add<QabLib_EventDemo>("QabLib_EventDemo")
        .field("script", &QabLib_EventDemo::script)
        .field("firstEventer", &QabLib_EventDemo::firstEventer)
        .field("talkSpeed", &QabLib_EventDemo::talkSpeed);
}

}  // namespace tamago
