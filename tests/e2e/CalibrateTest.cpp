// `tamago sim --calibrate` recovers the bot's own settings from rounds the bot recorded: the reaction
// within 15 ms, the spread within 10 ms and the share of missed strikes within 0.06 (the misses the
// bot's dice actually threw over a few rounds stray that far from the rate it was given).
#include <regex>

#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

TEST(Calibrate, RecoversTheSettingsOfTheBotThatMadeTheRecordings) {
    struct Case {
        double reaction, jitter, miss;
    };
    const Case cases[] = {{280, 30, 0.15}, {420, 10, 0.05}, {200, 40, 0.3}};
    for (const Case& c : cases) {
        TempFolder dir;
        char bot[96];
        std::snprintf(bot, sizeof bot, "reaction=%g,jitter=%g,miss=%g", c.reaction, c.jitter, c.miss);
        std::vector<std::string> args = {"sim", "--calibrate"};
        for (int seed = 4; seed < 8; ++seed) {
            const std::string file = dir.str("round" + std::to_string(seed) + ".txt");
            const RunResult made = runTamago(
                {"sim", "--rounds", "1", "--seed", std::to_string(seed), "--bot", bot, "--record", file});
            ASSERT_EQ(made.exitCode, 0) << made.output;
            args.push_back(file);
        }
        args.insert(args.end(), {"--rounds", "5"});  // the calibrated bot's own rounds
        const RunResult r = runTamago(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            r.output, m, std::regex("plays like: --bot reaction=([0-9.]+),jitter=([0-9.]+),miss=([0-9.]+)")))
            << r.output;
        EXPECT_NEAR(std::stod(m[1]), c.reaction, 15) << bot << "\n" << r.output;
        EXPECT_NEAR(std::stod(m[2]), c.jitter, 10) << bot << "\n" << r.output;
        EXPECT_NEAR(std::stod(m[3]), c.miss, 0.06) << bot << "\n" << r.output;
        EXPECT_NE(r.output.find("scores of the recordings: p10"), std::string::npos) << r.output;
        EXPECT_TRUE(std::regex_search(r.output, std::regex("scores of the recordings: p10.*\\(4 rounds\\)")))
            << "every recorded round was replayed to its end:\n"
            << r.output;
        EXPECT_TRUE(std::regex_search(r.output, std::regex("scores of the bot so set: +p10.*\\(5 rounds\\)")))
            << r.output;
    }
    const RunResult none = runTamago({"sim", "--calibrate"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.output.find("--calibrate needs one or more recordings"), std::string::npos) << none.output;
}

}  // namespace
}  // namespace tamago::e2e
