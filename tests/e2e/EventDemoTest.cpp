// The event demo scene played headless: taps release the message's key waits, a tap on a list item
// chooses it, and the script branches on the choice.
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

struct Choice {
    const char* name;
    int tapY;  // window pixels of the item's middle
    int expected;
};

class EventDemoScene : public ::testing::TestWithParam<Choice> {};

TEST_P(EventDemoScene, RunsTheScriptToTheBranchTheListChose) {
    TempFolder dir;
    std::ofstream(dir.str("in.txt")) << "at 150 tap 270 800\nat 330 tap 270 800\nat 520 tap 270 "
                                     << GetParam().tapY << "\n";
    auto r =
        runTamago({"--headless", "--scene", "event_demo", "--size", "540x960", "--frames", "600", "--input",
                   dir.str("in.txt"), "--trace", dir.str("t.jsonl"), "--data-dir", dir.str("data")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto trace = readTrace(dir.str("t.jsonl"));
    ASSERT_EQ(trace.size(), 600u);
    EXPECT_EQ(trace[10]["events.active"], 2) << "main and the ticker run side by side";
    EXPECT_EQ(trace[10]["events.subEvent"], -2);

    // The helper runs as a sub-event once the message is done, and main waits for it.
    int helperFrame = -1, listFrame = -1;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (helperFrame < 0 && trace[i]["events.subEvent"].get<int>() >= 0) helperFrame = int(i);
        if (listFrame < 0 && trace[i]["list.active"] == 0) listFrame = int(i);
    }
    ASSERT_GT(helperFrame, 330);
    EXPECT_EQ(trace[size_t(helperFrame)]["events.active"], 3);
    ASSERT_GT(listFrame, helperFrame + 20) << "the helper's wait and main's wait come first";
    // Every eventer stands still while the list waits for its choice.
    EXPECT_EQ(trace[size_t(listFrame) + 5]["events.ticks"], trace[size_t(listFrame) + 60]["events.ticks"]);

    const auto& last = trace.back();
    EXPECT_EQ(last["events.choice"], GetParam().expected);
    EXPECT_EQ(last["events.helper"], 7);
    EXPECT_EQ(last["events.done"], 1);
    EXPECT_EQ(last["events.active"], 1) << "main finished; the ticker goes on";
    EXPECT_EQ(last["list.active"], -1);
}

INSTANTIATE_TEST_SUITE_P(Headless, EventDemoScene,
                         ::testing::Values(Choice{"Left", 460, 1}, Choice{"Right", 536, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamago::e2e
