// The story demo's kinds, fields and operations, one line each.
#include "samples/story/StoryKinds.h"

#include "platform/engine/Registry.h"
#include "samples/story/StoryDemo.h"

namespace tamago {

void registerAdventureKinds(Registry& registry) {
    registry.add<StoryDemo>("StoryDemo")
        .field("script", &StoryDemo::script)
        .field("firstEventer", &StoryDemo::firstEventer)
        .field("holdFrames", &StoryDemo::holdFrames)
        .field("fadeSpeed", &StoryDemo::fadeSpeed);
}

}  // namespace tamago
