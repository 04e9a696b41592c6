// The story's animation slots, kept in their own unit: the animation header and the selection-list
// header each bring a rectangle type of the same name, so no unit includes both.
#pragma once

#include <array>
#include <memory>
#include <span>

namespace tamago {

class QabLib_Animation;

struct StoryObjects {
    StoryObjects();
    ~StoryObjects();
    std::span<std::unique_ptr<QabLib_Animation>> slots() { return slots_; }
    // Whether slot n holds a shown object.
    bool shown(int n) const;

  private:
    std::array<std::unique_ptr<QabLib_Animation>, 2> slots_;
};

}  // namespace tamago
