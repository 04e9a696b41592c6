// Fixed steps and routines under different time scales.
#include "tests/engine/EngineTestSupport.h"

namespace tamago::test {
namespace {

// Checks how an engine run frame by frame at 1/60 s turns scaled time into fixed steps and routine
// waits. The parameterized cases compare the number of fixed steps with the scaled seconds that
// passed. In the routine tests a component's coroutines write to a log, mostly with the frame
// number, so that the order and the frame of a resumption can be compared. Routines are started
// between frames, after one frame has run, so the clock already stands at 1/60 s when a wait
// begins.
struct FixedCounter : Component {
    int fixed = 0, updates = 0;
    float lastFixedDelta = 0;
    void fixedUpdate() override {
        ++fixed;
        lastFixedDelta = engine().time().deltaTime();
    }
    void update() override { ++updates; }
};

struct FixedCase {
    float scale;
    int frames;
    int expectedSteps;
};

class FixedSteps : public ::testing::TestWithParam<FixedCase>, public EngineFixture {};

TEST_P(FixedSteps, CountMatchesScaledTime) {
    const auto c = GetParam();
    auto& counter = engine->createObject("Counter").add<FixedCounter>();
    engine->time().setTimeScale(c.scale);
    frames(c.frames);
    EXPECT_EQ(counter.fixed, c.expectedSteps) << "scale " << c.scale;
    // Updates follow frames, not scaled time: at scale 0 all 60 updates still run while no fixed
    // step does.
    EXPECT_EQ(counter.updates, c.frames);
    if (c.expectedSteps > 0) {
        EXPECT_FLOAT_EQ(counter.lastFixedDelta, 0.02f) << "deltaTime inside fixedUpdate is the fixed step";
    }
}

// A fixed step uses up 0.02 s of scaled time: 60 frames make 1 s and 1 / 0.02 = 50 steps, and at
// scale 0.6 they make 0.6 / 0.02 = 30. The 600-frame cases would show a rounding drift too small
// to cost a step in 60 frames.
INSTANTIATE_TEST_SUITE_P(TimeScales, FixedSteps,
                         ::testing::Values(FixedCase{1.0f, 60, 50}, FixedCase{0.6f, 60, 30},
                                           FixedCase{0.0f, 60, 0}, FixedCase{1.0f, 600, 500},
                                           FixedCase{0.6f, 600, 300}));

struct Waiter : Component {
    std::vector<std::string> log;
    RoutineHandle handle;
    double waitFor = 0.5;
    Routine seconds() {
        log.push_back("begin");
        co_await waitForSeconds(waitFor);
        log.push_back("after " + std::to_string(engine().frame()));
    }
    Routine endOfFrame() {
        co_await waitForEndOfFrame();
        log.push_back("eof " + std::to_string(engine().frame()));
        co_await waitForNextFrame();
        log.push_back("next " + std::to_string(engine().frame()));
    }
    bool logGui = false;
    void onGui() override {
        if (logGui) log.push_back("gui " + std::to_string(engine().frame()));
    }
};

TEST(Routines, ScaledWaitNeverEndsWhileTimeIsStoppedAndResumesAfter) {
    EngineFixture f;
    auto& w = f.engine->createObject("W").add<Waiter>();
    f.frames(1);
    w.startRoutine(w.seconds());  // at 1/60 s: due at 0.5 + 1/60
    f.frames(10);                 // 10/60 s of the 0.5 have passed
    f.engine->time().setTimeScale(0);
    f.frames(300);
    EXPECT_EQ(w.log, std::vector<std::string>{"begin"});
    f.engine->time().setTimeScale(0.5f);  // the remaining 20/60 s take 40 frames at half speed
    f.frames(39);
    EXPECT_EQ(w.log.size(), 1u);
    f.frames(1);
    ASSERT_EQ(w.log.size(), 2u);
    // 1 + 10 + 300 + 40 = 351: frames are counted on while scaled time stands still.
    EXPECT_EQ(w.log[1], "after 351");
}

TEST(Routines, EndOfFrameResumesAfterDrawingAndNextFrameInTheNextFrame) {
    EngineFixture f;
    auto& w = f.engine->createObject("W").add<Waiter>();
    f.frames(1);
    w.logGui = true;
    w.startRoutine(w.endOfFrame());
    f.frames(1);
    // Off again, so that frame 3 adds only the routine's own entry.
    w.logGui = false;
    f.frames(1);
    EXPECT_EQ(w.log, (std::vector<std::string>{"gui 2", "eof 2", "next 3"}))
        << "drawing (onGui) comes before the end of the frame";
}

TEST(Routines, StopAndRemovalEndThem) {
    EngineFixture f;
    auto& obj = f.engine->createObject("W");
    auto& w = obj.add<Waiter>();
    f.frames(1);
    auto h = w.startRoutine(w.seconds());
    w.stopRoutine(h);
    EXPECT_FALSE(h);
    w.startRoutine(w.seconds());
    // The stopped routine no longer counts, which leaves the second one.
    EXPECT_EQ(f.engine->runningRoutines(), 1u);
    f.engine->destroy(obj);
    f.frames(60);
    EXPECT_EQ(f.engine->runningRoutines(), 0u);
}

}  // namespace
}  // namespace tamago::test
