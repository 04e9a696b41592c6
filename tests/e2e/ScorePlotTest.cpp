// `tamago sim --out` draws the balance picture with its words: read back from the SVG it converts to
// scores.png, every label a person needs is there and says what --json says.
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

TEST(ScorePlot, TheHistogramCarriesItsTitleAxesDishBandsPercentilesAndMoodStages) {
    TempFolder dir;
    const RunResult r = runTamago({"sim", "--rounds", "8", "--seed", "4", "--bot", "miss=0.4", "--ads",
                                   "nofill", "--out", dir.str("out"), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream svgFile(dir.str("out/scores.svg"));
    const std::string svg((std::istreambuf_iterator<char>(svgFile)), {});
    ASSERT_FALSE(svg.empty());
    const size_t open = r.output.find('{');
    ASSERT_NE(open, std::string::npos) << r.output;
    const auto j = nlohmann::json::parse(r.output.substr(open, r.output.rfind('}') - open + 1));
    ASSERT_EQ(j["scores"].size(), 8u);
    auto has = [&](const std::string& label) {
        EXPECT_NE(svg.find(">" + label + "</text>"), std::string::npos) << "no label \"" << label << "\"";
    };
    has("Scores of 8 bot rounds, seed 4");
    has("bot: reaction=360,jitter=25,miss=0.4");
    has("score (guards in the round)");
    has("rounds");
    for (const char* p : {"p10", "p50", "p90"})
        has(std::string(p) + " " + std::to_string(j["score"][p].get<int>()));
    for (const char* tick : {"0", "5", "10", "20"}) has(tick);
    has("rounds that reached each mood stage");
    char share[32];
    std::snprintf(share, sizeof share, "%.1f %%", 100 * j["moodStages"]["first"].get<double>());
    has("first super stage");
    has(share);
    // The bands of the first dishes, each with its number and name.
    has("00 生卵");
    has("01 目玉焼き");
    has("05 出汁巻き");
    // And the picture itself, at the size it was drawn.
    std::ifstream png(dir.str("out/scores.png"), std::ios::binary);
    std::vector<unsigned char> head(24);
    png.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_TRUE(png) << "scores.png was written";
    EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 1080);
}

}  // namespace
}  // namespace tamago::e2e
