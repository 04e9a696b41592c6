// The engine's lists of components by kind, which the frame's passes walk instead of the scene: they
// follow every change to the tree in hierarchy order, and a draw order over them follows its keys.
#include <functional>
#include <string>

#include "engine/internal/KindOrder.h"
#include "tests/engine/EngineTestSupport.h"

namespace tamago::test {
namespace {

struct Marker {  // a second base, as PointerTarget is beside Component
    virtual ~Marker() = default;
    virtual int mark() const = 0;
};
struct Tag : Component {
    explicit Tag(int k = 0) : key(k) {}
    int key;
};
struct Marked : Component, Marker {
    int mark() const override { return 7; }
};

// What a walk of the whole scene with dynamic_cast finds, as the lists stand in for.
template <class T>
std::vector<T*> walked(const Engine& engine, bool includeInactive) {
    std::vector<T*> out;
    engine.forEachComponent([&](Component& c) {
        if (!c.removed() && (includeInactive || c.isActiveAndEnabled()))
            if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
    });
    return out;
}

struct TreeEdit {
    const char* name;
    std::function<void(Engine&)> edit;
};

class KindLists : public ::testing::TestWithParam<TreeEdit> {};

TEST_P(KindLists, FollowTheTreeInHierarchyOrder) {
    EngineFixture f;
    Engine& e = *f.engine;
    SceneObject& a = e.createObject("A");
    a.add<Tag>(1);
    SceneObject& b = e.createObject("B", &a);
    b.add<Tag>(2);
    b.add<Marked>();
    SceneObject& c = e.createObject("C");
    c.add<Tag>(3);
    e.createObject("D", &c).add<Marked>();
    f.frames(1);
    ASSERT_EQ(e.findAll<Tag>().size(), 3u);  // the lists exist before the edit
    ASSERT_EQ(e.findAll<Marker>().size(), 2u);

    GetParam().edit(e);
    for (int frame = 0; frame < 2; ++frame) {
        for (bool inactive : {false, true}) {
            EXPECT_EQ(e.findAll<Tag>(inactive), walked<Tag>(e, inactive)) << GetParam().name << frame;
            EXPECT_EQ(e.findAll<Marker>(inactive), walked<Marker>(e, inactive)) << GetParam().name << frame;
        }
        auto* first = e.findFirst<Tag>();
        auto all = walked<Tag>(e, false);
        EXPECT_EQ(first, all.empty() ? nullptr : all.front()) << GetParam().name << frame;
        for (Marker* m : e.findAll<Marker>(true)) EXPECT_EQ(m->mark(), 7) << GetParam().name;
        f.frames(1);  // removals take effect at the end of the frame
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, KindLists,
    ::testing::Values(
        TreeEdit{"a component added to an object in the middle",
                 [](Engine& e) { e.find("A/B")->add<Tag>(4); }},
        TreeEdit{"a child added under the first root",
                 [](Engine& e) { e.createObject("E", e.find("A")).add<Marked>(); }},
        TreeEdit{"a copy of a tree placed under another",
                 [](Engine& e) { e.instantiate(*e.find("A"), e.find("C")); }},
        TreeEdit{"an object moved to another parent",
                 [](Engine& e) { e.find("A/B")->setParent(e.find("C")); }},
        TreeEdit{"a child moved to the root", [](Engine& e) { e.find("C/D")->setParent(nullptr); }},
        TreeEdit{"an object deleted", [](Engine& e) { e.destroy(*e.find("A/B")); }},
        TreeEdit{"a component deleted", [](Engine& e) { e.destroy(*e.find("C")->get<Tag>()); }},
        TreeEdit{"a parent switched off", [](Engine& e) { e.find("A")->setActive(false); }},
        TreeEdit{"a component disabled", [](Engine& e) { e.find("C")->get<Tag>()->setEnabled(false); }}),
    [](const auto& info) { return "edit" + std::to_string(info.index); });

struct ByKey {
    int operator()(const Tag& t) const { return t.key; }
};

std::vector<std::string> names(const std::vector<Tag*>& tags) {
    std::vector<std::string> out;
    for (Tag* t : tags) out.push_back(t->object().name());
    return out;
}

TEST(KindOrder, SortsByKeyThenHierarchyAndFollowsKeyChanges) {
    EngineFixture f;
    Engine& e = *f.engine;
    auto& p = e.createObject("P").add<Tag>(2);
    auto& q = e.createObject("Q").add<Tag>(1);
    auto& r = e.createObject("R").add<Tag>(2);
    KindOrder<Tag, ByKey> order;
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(order.update(e)), (Names{"Q", "P", "R"}));
    q.key = 3;  // a key changes: sorted again
    EXPECT_EQ(names(order.update(e)), (Names{"P", "R", "Q"}));
    r.key = 0;
    p.key = 0;  // equal keys keep hierarchy order
    EXPECT_EQ(names(order.update(e)), (Names{"P", "R", "Q"}));
    e.createObject("S", &p.object()).add<Tag>(0);  // placed between P and R in the hierarchy
    EXPECT_EQ(names(order.update(e)), (Names{"P", "S", "R", "Q"}));
    r.setEnabled(false);
    EXPECT_EQ(names(order.update(e)), (Names{"P", "S", "Q"}));
}

}  // namespace
}  // namespace tamago::test
