// Animation state machines as data: parameters, one layer of states with clips, and transitions.
// Loaded once per file and shared by every Animator that names it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/StateBehaviour.h"
#include "engine/anim/internal/AnimationClip.h"
#include "engine/internal/Assets.h"

namespace tamago {

enum class ParamType { Trigger, Int, Bool, Float };

struct AnimParameter {
    std::string name;
    ParamType type = ParamType::Trigger;
    float defaultValue = 0;  // bools and triggers: 0 or 1
};

struct AnimCondition {
    enum class Op { TriggerSet, Equals, NotEquals, Greater, Less, IsTrue, IsFalse };
    int param = -1;
    Op op = Op::TriggerSet;
    float value = 0;
};

struct AnimTransition {
    int from = -1;  // -1: from any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    float exitTime = -1;  // fraction of the clip; below 0 when unused
    bool reenter = true;  // any-state only: may it restart the state that is playing
};

struct AnimState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1;
    std::vector<std::shared_ptr<const StateBehaviour>> behaviours;  // prototypes, cloned per animator
};

class AnimatorController {
  public:
    std::string name;
    std::vector<AnimParameter> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;  // in file order
    int defaultState = 0;

    int parameterIndex(std::string_view n) const;
    int stateIndex(std::string_view n) const;
    // Transitions that may leave `state`, any-state and own ones together, in file order.
    const std::vector<int>& transitionsFrom(int state) const { return byState_[static_cast<size_t>(state)]; }

    // Builds the lookup tables once the lists above are complete.
    void finish();

  private:
    std::unordered_map<std::string, int> paramIndex_, stateIndex_;
    std::vector<std::vector<int>> byState_;
};

template <>
struct AssetKind<AnimatorController> {
    static constexpr const char* key = "controller";
    // {"controller": "anim/x.json"}.
    static std::shared_ptr<AnimatorController> load(Engine& engine, const Json& ref, std::string& error);
};

// Parses controller JSON (format in AnimatorController.cpp); `where` names the file in errors.
std::shared_ptr<AnimatorController> parseAnimatorController(Engine& engine, const Json& j,
                                                            const std::string& where, std::string& error);

}  // namespace tamago
