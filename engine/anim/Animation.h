// The animation area's entry points: its kinds, the animation pass and its installation.
#pragma once

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Handle.h"

namespace tamago {

class Animator;

// Step 7 of the frame: advances every active, enabled Animator by the scaled step × its speed, in
// the order they were created. An animator whose object was switched off starts again from its
// default state when it is switched back on (its parameters are kept).
class AnimationSystem : public EngineSystem {
  public:
    void animate(Engine& engine) override;
    void add(Animator* animator);
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        Ref<Animator> animator;
        bool idle = false;
    };
    std::vector<Entry> entries_;
};

// Animator.
void registerAnimationKinds(Registry& registry);

// Owns the animation system while the engine runs; destroy it before the engine.
class AnimationRuntime {
  public:
    explicit AnimationRuntime(Engine& engine);
    ~AnimationRuntime();
    AnimationRuntime(const AnimationRuntime&) = delete;
    AnimationRuntime& operator=(const AnimationRuntime&) = delete;

    AnimationSystem& animation() { return *animation_; }

  private:
    Engine& engine_;
    std::unique_ptr<AnimationSystem> animation_;
};

// Adds the animation pass to the frame (service AnimationSystem); controllers and clips load without
// it (their asset kinds bring their loaders). Keep the answer for as long as the engine runs.
std::unique_ptr<AnimationRuntime> installAnimation(Engine& engine);

}  // namespace tamago
