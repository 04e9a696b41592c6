// The singleton base: lookup and caching of the serving instance, and copies stepping aside.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/SingletonComponent.h"
#include "game/shell/GameManager.h"

namespace tamago {
namespace {

// Checks the singleton base with a small component that counts how often its creation hook ran.
// Adding it to an active object awakens it at once, and the base then lets it serve or has it step
// aside, in which case the hook is skipped. The tests read the result through Instance, with an
// engine to search or without one, and through the count. Switching the object off before the add
// puts the awakening off until the object is activated, which is how the cases that start disabled
// are built.
class Counter : public SingletonComponent<Counter> {
  public:
    int awakened = 0;

  protected:
    void awakeInstance() override { ++awakened; }
};

class SingletonComponentTest : public ::testing::Test {
  protected:
    // Each test gets a fresh engine, but Instance() without an argument is not tied to one, so
    // nothing may carry over from an engine that has ended.
    Engine engine{EngineConfig{}, nullptr};
};

TEST_F(SingletonComponentTest, InstanceIsNoneUntilOneExistsAndNeverCreatesOne) {
    EXPECT_EQ(Counter::Instance(engine), nullptr);
    // Looking for an instance must not leave a component behind.
    EXPECT_TRUE(engine.findAll<Counter>(true).empty());
    auto& first = engine.createObject("A").add<Counter>();
    EXPECT_EQ(Counter::Instance(engine), &first);
    EXPECT_EQ(Counter::Instance(), &first);
    EXPECT_EQ(first.awakened, 1);
}

TEST_F(SingletonComponentTest, CopyRemovesOnlyItselfAndSkipsItsCreationWork) {
    auto& first = engine.createObject("A").add<Counter>();
    SceneObject& other = engine.createObject("B");
    auto& copy = other.add<Counter>();
    EXPECT_TRUE(copy.removed());
    EXPECT_EQ(copy.awakened, 0);
    // The copy is marked as removed straight away, but leaves its object only when the frame runs.
    engine.runFrame();
    EXPECT_FALSE(other.removed()) << "the object stays, only the component goes";
    EXPECT_EQ(other.get<Counter>(), nullptr);
    EXPECT_EQ(Counter::Instance(), &first);
}

TEST_F(SingletonComponentTest, RemovedInstanceIsReplacedByTheNextActiveOne) {
    auto& first = engine.createObject("A").add<Counter>();
    engine.destroy(first);
    // Completes the removal before the second one is added; the next test leaves this frame out.
    engine.runFrame();
    EXPECT_EQ(Counter::Instance(engine), nullptr);
    auto& second = engine.createObject("B").add<Counter>();
    EXPECT_FALSE(second.removed());
    EXPECT_EQ(Counter::Instance(), &second);
}

// Removal takes effect at the end of the frame; the removed one stops serving at once.
TEST_F(SingletonComponentTest, InstanceRemovedThisFrameNoLongerServes) {
    auto& first = engine.createObject("A").add<Counter>();
    // Makes sure the first one is being served before it is destroyed, so a remembered pointer to
    // it would be noticed below.
    EXPECT_EQ(Counter::Instance(), &first);
    engine.destroy(first);
    EXPECT_EQ(Counter::Instance(engine), nullptr);
    EXPECT_EQ(Counter::Instance(), nullptr);
    auto& second = engine.createObject("B").add<Counter>();
    EXPECT_FALSE(second.removed()) << "the replacement must not step aside for the removed one";
    EXPECT_EQ(second.awakened, 1);
    EXPECT_EQ(Counter::Instance(), &second);
}

TEST_F(SingletonComponentTest, InstanceOfAnEngineThatEndedIsNone) {
    {
        // Ends with the inner block, component included, so a pointer kept beyond it would dangle.
        Engine other{EngineConfig{}, nullptr};
        other.createObject("A").add<Counter>();
        EXPECT_NE(Counter::Instance(), nullptr);
    }
    EXPECT_EQ(Counter::Instance(), nullptr);
}

// A manager that switches itself off while idle (the scene changer) keeps serving.
TEST_F(SingletonComponentTest, DisabledServingInstanceIsStillFound) {
    SceneObject& a = engine.createObject("A");
    auto& first = a.add<Counter>();
    // Switched off after it has awakened and begun to serve, unlike in the next test.
    first.setEnabled(false);
    EXPECT_EQ(Counter::Instance(engine), &first);
    engine.runFrame();
    EXPECT_FALSE(first.removed());
    EXPECT_EQ(Counter::Instance(), &first);
}

// The first lookup may happen while the serving one is already switched off (a scene that
// creates it disabled); without a cache it must still be found, and must not remove itself.
TEST_F(SingletonComponentTest, InstanceCreatedDisabledServesAndAnEnabledLaterOneStepsAside) {
    SceneObject& a = engine.createObject("A", nullptr);
    // With the object off, the add does not awaken the component, so it can be disabled before its
    // creation work runs.
    a.setActive(false);
    auto& first = a.add<Counter>();
    first.setEnabled(false);
    a.setActive(true);  // awakes now, disabled
    EXPECT_FALSE(first.removed()) << "a disabled component is a valid serving instance";
    EXPECT_EQ(first.awakened, 1);
    auto& later = engine.createObject("B").add<Counter>();
    EXPECT_TRUE(later.removed());
    EXPECT_EQ(Counter::Instance(), &first);
}

TEST_F(SingletonComponentTest, DisabledCopyInALaterSceneStillStepsAside) {
    auto& first = engine.createObject("A").add<Counter>();
    first.setEnabled(false);
    SceneObject& b = engine.createObject("B");
    b.setActive(false);
    auto& copy = b.add<Counter>();
    // Being disabled does not spare a copy: it awakens when the object is activated, finds the
    // first one serving and steps aside.
    copy.setEnabled(false);
    b.setActive(true);
    EXPECT_TRUE(copy.removed());
    EXPECT_EQ(copy.awakened, 0);
    EXPECT_EQ(Counter::Instance(), &first);
}

TEST_F(SingletonComponentTest, ComponentOnAnInactiveObjectDoesNotServe) {
    SceneObject& a = engine.createObject("A");
    a.setActive(false);
    // Never awakened, since its object is off, and the lookup passes it over.
    a.add<Counter>();
    EXPECT_EQ(Counter::Instance(engine), nullptr);
}

TEST_F(SingletonComponentTest, OnlyTheServingGameManagerOwnsASystemObject) {
    auto& first = engine.createObject("ManagerObject").add<GameManager>();
    // The copy skips its creation work, so it gets no system object, and lookups keep leading to
    // the first.
    auto& copy = engine.createObject("ManagerObject").add<GameManager>();
    ASSERT_NE(first.gSys, nullptr);
    EXPECT_EQ(copy.gSys, nullptr);
    EXPECT_EQ(GameManager::Instance()->gSys.get(), first.gSys.get());
    EXPECT_EQ(first.GetResultSprite(), nullptr);
    auto picture = std::make_shared<Sprite>();
    first.SetResultSprite(picture);
    EXPECT_EQ(GameManager::Instance()->GetResultSprite(), picture);
}

}  // namespace
}  // namespace tamago
