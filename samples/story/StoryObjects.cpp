// The story's animation slots.
#include "samples/story/StoryObjects.h"

#include "lib/core/QabLib_Animation.h"

namespace tamago {

// Defined here because the unique_ptr slots need the complete QabLib_Animation type to delete
// their objects.
StoryObjects::StoryObjects() = default;
StoryObjects::~StoryObjects() = default;

bool StoryObjects::shown(int n) const {
    // n must be 0 or 1; an empty slot gives false.
    const auto& o = slots_[size_t(n)];
    return o && o->active && o->disp;
}

}  // namespace tamago
