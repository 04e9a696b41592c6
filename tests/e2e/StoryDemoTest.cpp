// The story demo played headless from start to end down each branch: a held press fast-forwards, the
// back key opens the back log, taps advance and choose; the trace and the screenshots show the story's
// fades, modes, shake, flash, faces, the god and the rolling credits.
#include <set>

#include "engine/Files.h"
#include "platform/sdl/SdlImageCodec.h"
#include "samples/story/StoryDemo.h"
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

struct Branch {
    const char* name;
    int choiceY;  // window pixels of the choice button's middle
    int expected;
    bool god;  // the god's animation object appears
};

class StoryDemoScene : public ::testing::TestWithParam<Branch> {};

constexpr int kFrames = 1500;

std::string inputScript(int choiceY) {
    std::string s = "at 30 press 270 150\nat 110 release 270 150\nat 160 key escape\n";
    // Taps above the choices every 12 frames; between them taps on the wanted choice, which only
    // advance the text until the list is up.
    for (int f = 190; f < kFrames; f += 12)
        s += "at " + std::to_string(f) + " tap 270 150\nat " + std::to_string(f + 6) + " tap 270 " +
             std::to_string(choiceY) + "\n";
    return s;
}

TEST_P(StoryDemoScene, PlaysThroughTheBranchToTheCredits) {
    const Branch& b = GetParam();
    TempFolder dir;
    std::ofstream(dir.str("in.txt")) << inputScript(b.choiceY);
    auto r = runTamago({"--headless", "--scene", "story_demo", "--frames", std::to_string(kFrames), "--input",
                        dir.str("in.txt"), "--trace", dir.str("t.jsonl"), "--screenshot-every", "20", "--out",
                        dir.str("shots"), "--data-dir", dir.str("data")},
                       "LANG=ja_JP.UTF-8");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto trace = readTrace(dir.str("t.jsonl"));
    ASSERT_EQ(trace.size(), size_t(kFrames));

    // The held press pushes the text on by itself: several speakers' lines pass without a tap.
    std::set<std::string> heldLines;
    for (int f = 60; f < 110; ++f)
        heldLines.insert(trace[size_t(f)]["story.title"].get<std::string>() + "#" +
                         std::to_string(trace[size_t(f)]["story.message"].get<int>() != 0));
    EXPECT_GE(heldLines.size(), 2u);
    // The back key opens the back log; the story waits under it until a tap closes it.
    EXPECT_TRUE(trace[161]["story.backLog"].get<int>() != 0);
    EXPECT_EQ(trace[161]["story.title"], trace[185]["story.title"]);
    EXPECT_FALSE(trace[195]["story.backLog"].get<int>() != 0);

    std::set<int> fades, modes;
    int listFrame = -1, endFrame = -1, telopFirst = -1, telopLast = -1;
    bool quake = false, flash = false, god = false, mumTalks = false, eggTalks = false, blinks = false;
    for (size_t i = 0; i < trace.size(); ++i) {
        const auto& t = trace[i];
        if (t.contains("story.fade"))
            for (const auto& f : t["story.fade"]) fades.insert(f.get<int>());
        modes.insert(t["story.mode"].get<int>());
        if (listFrame < 0 && t["story.list"] == 0) listFrame = int(i);
        if (endFrame < 0 && t["story.end"] == 1) endFrame = int(i);
        if (t["story.telop"].get<int>() != 0) (telopFirst < 0 ? telopFirst : telopLast) = int(i);
        quake |= t["story.quake"].get<int>() > 0;
        flash |= t["story.flash"].get<int>() != 0;
        god |= t["story.god"].get<int>() != 0;
        mumTalks |= t["story.face1.mouth"].get<int>() > 0;
        eggTalks |= t["story.face0.mouth"].get<int>() > 0;
        blinks |= t["story.face0.eye"].get<int>() > 0 || t["story.face1.eye"].get<int>() > 0;
    }
    EXPECT_EQ(fades.size(), 22u) << "every fade type at least once";
    EXPECT_TRUE(modes.count(1) && modes.count(2)) << "sepia and grey";
    EXPECT_TRUE(quake);
    EXPECT_EQ(flash, b.god) << "the flash comes with the god";
    EXPECT_EQ(god, b.god);
    EXPECT_TRUE(mumTalks && eggTalks && blinks);
    ASSERT_GT(listFrame, 0);
    EXPECT_EQ(trace[size_t(listFrame) + 30]["story.branch"], b.expected);
    ASSERT_GT(endFrame, 0) << "the story reached its end";
    ASSERT_GT(telopFirst, listFrame);
    ASSERT_GT(telopLast, telopFirst + 100);
    EXPECT_LT(telopLast, endFrame);

    // Screenshots: the morning kitchen's sky through the window, then a credits frame (black, with
    // light text somewhere in it).
    SdlImageCodec codec;
    auto shot = [&](int frame) {
        const auto bytes = readFileBytes(
            dir.path() / "shots" /
            ("frame_" + std::string(6 - std::to_string(frame).size(), '0') + std::to_string(frame) + ".png"));
        EXPECT_TRUE(bytes) << frame;
        return bytes ? codec.decode(*bytes) : std::nullopt;
    };
    const auto kitchen = shot(40);
    ASSERT_TRUE(kitchen);
    const uint8_t* sky = kitchen->at(320, 200);
    EXPECT_GT(sky[2], 200) << "sky blue in the window";
    EXPECT_LT(sky[0], 200);
    const int credits = (telopFirst + 120) / 20 * 20;
    const auto roll = shot(credits);
    ASSERT_TRUE(roll);
    int bright = 0, dark = 0;
    for (int y = 0; y < roll->height; y += 2)
        for (int x = 0; x < roll->width; x += 2) {
            const uint8_t* p = roll->at(x, y);
            bright += p[0] > 150 && p[1] > 150 && p[2] > 150;
            dark += p[0] < 20 && p[1] < 20 && p[2] < 20;
        }
    EXPECT_GT(bright, 50) << "credit lines at frame " << credits;
    EXPECT_GT(dark, roll->width * roll->height / 4 * 9 / 10) << "on black";
}

INSTANTIATE_TEST_SUITE_P(Headless, StoryDemoScene,
                         ::testing::Values(Branch{"Roll", 363, 1, false}, Branch{"Pray", 467, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamago::e2e
