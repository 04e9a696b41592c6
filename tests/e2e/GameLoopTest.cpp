// The whole game loop played headless by the real program from a fresh data folder: title → round
// (played by the bot) → result → title → collection → a dish's window → title. The taps on the
// screens are placed after the frame the result appears in, which a first run of the same seed
// finds, so the test does not depend on how long the round lasts.
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

using nlohmann::json;

std::string at(int frame, float x, float y) {
    return tapAt(frame, x, y);
}

struct Loop {
    RunResult result;
    std::vector<json> trace;
    std::vector<std::pair<int, std::string>> loads;  // frame, scene
};

Loop play(TempFolder& dir, const std::string& name, const std::string& script, int frames) {
    std::ofstream(dir.str(name + ".txt")) << script;
    Loop loop;
    loop.result = runTamago({"--headless", "--seed", "5", "--frames", std::to_string(frames), "--input",
                             dir.str(name + ".txt"), "--bot", "rounds=1,until=6,offer=decline,then=stay",
                             "--trace", dir.str(name + ".jsonl"), "--data-dir", dir.str("data-" + name),
                             "--dump-at", std::to_string(frames), "--out", dir.str("out-" + name)});
    loop.trace = readTrace(dir.str(name + ".jsonl"));
    for (const auto& r : loop.trace)
        if (r.contains("sceneLoaded"))
            for (const auto& s : r["sceneLoaded"])
                loop.loads.emplace_back(r["frame"].get<int>(), s.get<std::string>());
    return loop;
}

int loadFrame(const Loop& loop, const std::string& scene, size_t nth = 0) {
    for (const auto& [frame, name] : loop.loads)
        if (name == scene && nth-- == 0) return frame;
    return -1;
}

TEST(GameLoop, TitleRoundResultTitleCollectionTitleFromAFreshStart) {
    TempFolder dir;
    // The title's start button once the logo has gone (first visit).
    const std::string start = at(300, 320, 806);
    Loop first = play(dir, "probe", start, 4000);
    ASSERT_EQ(first.result.exitCode, 0) << first.result.output;
    const int result = loadFrame(first, "Scene/game_result");
    ASSERT_GT(result, 300) << "the bot's round reaches the result screen";

    // Result → title (its button), title → collection, the dish the round earned, close, back.
    const int toTitle = result + 150, toCollection = toTitle + 90, dish = toCollection + 90,
              close = dish + 40, back = close + 40, end = back + 70;
    std::string script = start + at(toTitle, 430, 1002) + at(toCollection, 320, 958) +
                         at(dish, 328 / 0.84375f, 320 / 0.84375f) + at(close, 560, 165) + at(back, 320, 996);
    Loop loop = play(dir, "loop", script, end);
    ASSERT_EQ(loop.result.exitCode, 0) << loop.result.output;
    std::vector<std::string> scenes;
    for (const auto& l : loop.loads) scenes.push_back(l.second);
    EXPECT_EQ(scenes, (std::vector<std::string>{"game_title", "game_main", "Scene/game_result", "game_title",
                                                "game_collection", "game_title"}));
    EXPECT_EQ(loadFrame(loop, "Scene/game_result"), result) << "the same seed plays the same round";

    // The round ended at exactly 6 guards: dish 02 (from 6) is unlocked and the best score saved.
    const RunResult show = runTamago({"save", "show", "--data-dir", dir.str("data-loop")});
    EXPECT_NE(show.output.find("best score: 6"), std::string::npos) << show.output;
    EXPECT_NE(show.output.find("unlocked dishes: 2"), std::string::npos) << show.output;

    // On the collection the earned dish's window opened with its name.
    bool windowOpened = false;
    for (const auto& r : loop.trace)
        if (r["frame"].get<int>() > dish && r["frame"].get<int>() < back && r.contains("sounds"))
            for (const auto& s : r["sounds"]) windowOpened |= s == "se01";
    EXPECT_TRUE(windowOpened) << "the icon's and the close button's click sounds";
    EXPECT_EQ(loop.trace.back()["scene"], "game_title");
}

}  // namespace
}  // namespace tamago::e2e
