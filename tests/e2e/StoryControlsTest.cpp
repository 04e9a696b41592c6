// The player's skip and auto in the story scene: skip passes only messages read before (in an
// earlier run too) and stops at the first one not read; auto moves on without taps; both show while on.
#include <filesystem>
#include <fstream>

#include "engine/Files.h"
#include "platform/sdl/SdlImageCodec.h"
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

// The buttons in window pixels (540 x 960 for the 640 x 1136 story).
constexpr const char* kSkip = "380 105";
constexpr const char* kAuto = "474 105";

// The frames at which the count of messages read first reaches each value.
std::vector<int> firstFrames(const std::vector<nlohmann::json>& trace) {
    std::vector<int> at;
    for (size_t i = 0; i < trace.size(); ++i)
        while (int(at.size()) <= trace[i]["story.readCount"].get<int>()) at.push_back(int(i));
    return at;
}

TEST(StoryControls, SkipPassesOnlyWhatWasReadAndAutoMovesOnByItself) {
    TempFolder dir;
    std::ofstream(dir.str("skip.txt")) << "at 30 tap " << kSkip << "\n";
    auto play = [&](const std::string& name, const std::string& input, int frames, const std::string& data) {
        return runTraced(dir, name, frames,
                         {"--scene", "story_demo", "--lang", "ja", "--input", input, "--data-dir",
                          dir.str(data), "--screenshot-at", "31", "--out", dir.str(name)});
    };

    // Nothing read yet: skip goes off at once, and the first message is still the one on show.
    const auto fresh = play("fresh", dir.str("skip.txt"), 200, "fresh-data");
    ASSERT_EQ(fresh.result.exitCode, 0) << fresh.result.output;
    EXPECT_EQ(fresh.trace[40]["story.skip"], 0);
    EXPECT_EQ(fresh.trace[199]["story.readCount"], 1) << "unread text is not skipped";

    // A player reads by tapping; later runs remember it.
    std::string taps;
    for (int f = 30; f < 300; f += 12) taps += "at " + std::to_string(f) + " tap 270 600\n";
    std::ofstream(dir.str("taps.txt")) << taps;
    const auto reading = play("reading", dir.str("taps.txt"), 300, "data");  // before the choice
    ASSERT_EQ(reading.result.exitCode, 0) << reading.result.output;
    const auto read = firstFrames(reading.trace);
    const int readCount = int(read.size()) - 1;
    ASSERT_GE(readCount, 4);

    // Skip from the start: every message read passes without a tap, faster than reading them, and
    // skip stops by itself at the first one not read.
    const auto skipped = play("skipped", dir.str("skip.txt"), 400, "data");
    ASSERT_EQ(skipped.result.exitCode, 0) << skipped.result.output;
    EXPECT_EQ(skipped.trace[31]["story.skip"], 1);
    const auto passed = firstFrames(skipped.trace);
    ASSERT_GT(int(passed.size()), readCount + 1) << "reached the first message not read";
    const int stopped = passed[size_t(readCount + 1)];
    EXPECT_LT(stopped, read[size_t(readCount)]) << "skipping is faster than reading";
    EXPECT_EQ(skipped.trace[size_t(stopped) + 5]["story.skip"], 0) << "skip stops at text not read";
    EXPECT_EQ(skipped.trace.back()["story.readCount"], readCount + 1) << "and stays there";

    // Auto: no taps after the button, and the story moves on.
    std::ofstream(dir.str("auto.txt")) << "at 30 tap " << kAuto << "\n";
    const auto automatic = play("auto", dir.str("auto.txt"), 900, "auto-data");
    ASSERT_EQ(automatic.result.exitCode, 0) << automatic.result.output;
    EXPECT_EQ(automatic.trace[31]["story.auto"], 1);
    EXPECT_GE(automatic.trace.back()["story.readCount"].get<int>(), 4);

    // While on, a button is lit (orange) where it is grey when off.
    SdlImageCodec codec;
    auto pixel = [&](const std::string& run, int x) {
        const auto bytes = readFileBytes(dir.path() / run / "frame_000031.png");
        EXPECT_TRUE(bytes) << run;
        const auto shot = bytes ? codec.decode(*bytes) : std::nullopt;
        return shot ? std::vector<int>{shot->at(x, 90)[0], shot->at(x, 90)[1], shot->at(x, 90)[2]}
                    : std::vector<int>{0, 0, 0};
    };
    const auto skipLit = pixel("skipped", 345), autoLit = pixel("auto", 437), autoOff = pixel("skipped", 437);
    EXPECT_GT(skipLit[0], 180);
    EXPECT_LT(skipLit[2], 100);
    EXPECT_GT(autoLit[0], 180);
    EXPECT_LT(autoLit[2], 100);
    EXPECT_LT(autoOff[0], 180) << "an off button is not lit";
}

// The back log holds the whole story so far, scrolls back with its arrow, and an entry tapped says
// where it was said.
TEST(StoryControls, TheBackLogScrollsTheWholeStoryAndTellsWhereEachLineWasSaid) {
    TempFolder dir;
    std::string input;
    for (int f = 30; f < 560; f += 12) input += "at " + std::to_string(f) + " tap 270 600\n";
    input += "at 570 key escape\nat 580 tap 490 60\nat 590 tap 270 780\n";
    std::ofstream(dir.str("in.txt")) << input;
    const auto r = runTraced(dir, "log", 600,
                             {"--scene", "story_demo", "--lang", "ja", "--input", dir.str("in.txt"),
                              "--data-dir", dir.str("data")});
    ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
    const auto& open = r.trace[575];
    ASSERT_EQ(open["story.backLog"], 1);
    EXPECT_GT(open["story.backLogCount"].get<int>(), 9) << "more than the last eight lines";
    EXPECT_EQ(r.trace[585]["story.backLogScroll"], 3) << "the arrow shows older lines";
    const std::string place = r.trace[595]["story.backLogPlace"].get<std::string>();
    ASSERT_TRUE(place.starts_with("story.evs:")) << place;
    // The line named is a message of the script.
    std::ifstream src(std::string(TAMAGO_SOURCE_DIR) + "/assets/events/story/story.evs");
    std::string line;
    for (int n = std::stoi(place.substr(10)); n > 0 && std::getline(src, line);) --n;
    EXPECT_NE(line.find("talk \""), std::string::npos) << place << ": " << line;
}

}  // namespace
}  // namespace tamago::e2e
