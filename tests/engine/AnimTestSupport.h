// Shared pieces of the animation tests: an engine with the animation pass installed and the world and
// UI kinds registered, a probe component whose fields tracks write and whose operations events call,
// and controllers from text.
#pragma once

#include <string>
#include <vector>

#include "engine/Registry.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/fx/Fx.h"
#include "engine/ui/Ui.h"
#include "engine/world/World.h"
#include "tests/engine/EngineTestSupport.h"

namespace tamago::test {

// Kind "AnimProbe": animated fields, and a log of what its frame step saw and what events called.
class AnimProbe : public Component {
  public:
    bool flag = false;
    int count = 0;
    float level = 0;

    std::vector<uint64_t> flagSeen;               // frames whose frame step read `flag` true
    std::vector<std::pair<uint64_t, int>> marks;  // (frame, argument) of each "Mark" event
    int hits = 0;

    void update() override {
        if (flag) flagSeen.push_back(engine().frame());
    }
    void Mark(int n) { marks.emplace_back(engine().frame(), n); }
    void Hit() { ++hits; }
};

struct AnimFixture : EngineFixture {
    std::unique_ptr<AnimationRuntime> runtime;
    std::unique_ptr<FxRuntime> fxRuntime;

    AnimFixture() {
        // Sprite, colour and alpha tracks write the fields these kinds mark animated.
        registerWorldKinds(engine->registry());
        registerUiKinds(engine->registry());
        registerAnimationKinds(engine->registry());
        registerFxKinds(engine->registry());
        engine->registry()
            .add<AnimProbe>("AnimProbe")
            .field("flag", &AnimProbe::flag)
            .field("count", &AnimProbe::count)
            .field("level", &AnimProbe::level)
            .op("Mark", &AnimProbe::Mark)
            .op("Hit", &AnimProbe::Hit);
        runtime = installAnimation(*engine);
        fxRuntime = installFx(*engine);
    }

    std::shared_ptr<AnimatorController> controller(const std::string& text) {
        std::string error;
        auto c = parseAnimatorController(*engine, Json::parse(text), "test.json", error);
        EXPECT_TRUE(c) << error;
        return c;
    }

    // An object with a probe and an animator running `text`.
    Animator& animated(const std::string& text, const std::string& name = "Animated") {
        SceneObject& o = engine->createObject(name);
        o.add<AnimProbe>();
        auto& a = o.add<Animator>();
        a.controller = controller(text);
        return a;
    }
    static AnimProbe& probe(Animator& a) { return *a.object().get<AnimProbe>(); }
};

}  // namespace tamago::test
