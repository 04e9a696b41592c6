// The round played headless by the real program: seeded runs with an input script, checked through
// the per-frame trace, the scene dump and the screenshot of the broken egg.
#include <set>

#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

using nlohmann::json;

// Window pixels (540 × 960) of a point of the 640 × 1136 reference screen.
std::string px(float x, float y) {
    // One scale serves both axes, so the reference height lands at 958.5 rather than 960. The
    // casts drop the fraction: (450, 768) becomes "379 648", the form the script's tap command
    // takes.
    const float s = 540.0f / 640.0f;
    return std::to_string(static_cast<int>(x * s)) + " " + std::to_string(static_cast<int>(y * s));
}

using RoundRun = TracedRun;

// The round from seed 3 with `script` as its input.
RoundRun playRound(TempFolder& dir, const std::string& name, const std::string& script, int frames,
                   std::vector<std::string> extra = {}) {
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the program starts and reads it.
    std::ofstream(dir.str(name + ".txt")) << script;
    std::vector<std::string> args = {"--scene", "game_main", "--seed",
                                     "3",       "--input",   dir.str(name + ".txt")};
    args.insert(args.end(), extra.begin(), extra.end());
    return runTraced(dir, name, frames, args);
}

// Gives the record's own 1-based frame number, not its index, so callers read that record as
// trace[frame - 1]. The result is -1 when nothing matches, which is why callers check it before
// indexing.
int firstFrame(const std::vector<json>& trace, const std::function<bool(const json&)>& pred) {
    for (const auto& r : trace)
        if (pred(r)) return r["frame"].get<int>();
    return -1;
}

// The pointer points into `dump`, so the dump must outlive it. Paths are compared whole, the first
// match wins, and null means that the object is absent.
const json* dumpedObject(const json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

// Works on an object found by dumpedObject and points into the same dump. Null means that the
// object has no component of that kind.
const json* component(const json& object, const std::string& kind) {
    for (const auto& c : object["components"])
        if (c["kind"] == kind) return &c;
    return nullptr;
}

// Ends in a newline so that tests can append further script lines directly to it.
const char* kStart = "at 40 tap 270 600\n";

// After the tap that starts the round there is no input, so every strike must crack the egg. With
// ads set to nofill the round goes straight from playing to leaving, without the offer phase that
// the declined-offer test sees.
TEST(RoundE2e, AnUnguardedRoundTracesEveryFrameBreaksTheEggAndLeavesForTheResult) {
    TempFolder dir;
    RoundRun run =
        playRound(dir, "a", kStart, 760,
                  {"--ads", "nofill", "--dump-at", "650", "--screenshot-at", "650", "--out", dir.str("out")});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
    // One record per frame is what makes trace[frame - 1] the right lookup further down.
    ASSERT_EQ(run.trace.size(), 760u);

    const std::set<std::string> phases = {"start", "playing", "paused", "offer", "restoring", "leaving"};
    const std::set<std::string> decisions = {"row0", "row1", "none", "opener", "fast", "final"};
    std::vector<std::string> seen;
    int cracks = 0;
    bool prevA = false;
    for (const auto& r : run.trace) {
        // The trace runs on into the result scene, whose records are not held to the round's keys.
        if (r["scene"] != "game_main") continue;
        // These checks are fatal because the records are const here, and reading a missing key
        // from a const json object is undefined. The reads of "phase", "a" and "cracks" below
        // depend on them.
        for (const char* key : {"score", "cracks", "mood", "hate", "next", "assist", "taps", "a", "guardAnim",
                                "lastAttack", "offer", "phase"})
            ASSERT_TRUE(r.contains(key)) << "frame " << r["frame"] << " lacks " << key;
        const std::string phase = r["phase"];
        EXPECT_TRUE(phases.count(phase)) << phase;
        // Consecutive repeats collapse into one entry, so `seen` is the order of phase changes. A
        // return to an earlier phase would add a second entry and fail the comparison after the
        // loop.
        if (seen.empty() || seen.back() != phase) seen.push_back(phase);
        if (r.contains("decision")) {
            EXPECT_TRUE(decisions.count(r["decision"].get<std::string>())) << r;
            EXPECT_TRUE(r.contains("interval")) << r;
        }
        if (r.contains("strike")) {
            EXPECT_EQ(r["strike"], "cracked") << "nobody taps";
            // prevA still holds the previous round frame's flag here, because it is updated only
            // at the end of the loop body.
            EXPECT_TRUE(r["a"].get<bool>() && !prevA) << "a strike resolves on the arm flag's rising edge";
            // The counter rises before the comparison, so the first strike must show 1 crack, the
            // second 2, and so on without a skip or a repeat.
            EXPECT_EQ(r["cracks"].get<int>(), ++cracks);
        }
        prevA = r["a"].get<bool>();
    }
    EXPECT_EQ(cracks, 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "playing", "leaving"}));

    // The wind-up: every strike's flag rises at least 0.35 s after the decision that launched it.
    int lastLaunch = -1;
    // At 60 frames per second 0.35 s is 21 frames. A "none" decision launches nothing and so does
    // not restart the measurement.
    for (const auto& r : run.trace) {
        if (r.contains("decision") && r["decision"] != "none") lastLaunch = r["frame"];
        if (r.contains("strike")) {
            EXPECT_GE(r["frame"].get<int>() - lastLaunch, 21) << r;
        }
    }

    // value() supplies 0 for records without the key, so the search can run over other scenes too.
    const int broke = firstFrame(run.trace, [](const json& r) { return r.value("cracks", 0) == 4; });
    ASSERT_GT(broke, 0);
    // The dump and the screenshot are taken at frame 650, and their checks below describe an egg
    // that is already broken.
    EXPECT_LT(broke, 650) << "the seeded round breaks before the dump";
    const json& breakFrame = run.trace[broke - 1];
    EXPECT_NEAR(breakFrame["timeScale"].get<double>(), 0.6, 1e-6);
    EXPECT_NE(breakFrame.dump().find("se14"), std::string::npos);
    // The wait works out at 1.5 / 0.6 * 60 = 150 frames, with three frames of slack on either
    // side.
    const int loaded = firstFrame(run.trace, [](const json& r) { return r["scene"] == "Scene/game_result"; });
    // 0.5 s, then a 1-second fade, both at time scale 0.6.
    EXPECT_NEAR(loaded - broke, (0.5 + 1.0) / 0.6 * 60, 3);
    // Index loaded - 3 is the frame two before the load, when the fade must still be running.
    EXPECT_TRUE(run.trace[loaded - 3].contains("fade"));

    std::ifstream dumpFile(dir.str("out") + "/scene-650.json");
    ASSERT_TRUE(dumpFile) << "scene dump written";
    const json dump = json::parse(dumpFile);
    const json* main = dumpedObject(dump, "GameMain");
    ASSERT_TRUE(main);
    const json* gm = component(*main, "GameMainController");
    ASSERT_TRUE(gm);
    // The controller's own counters must agree with the trace: four cracks, and no guards because
    // nobody tapped.
    EXPECT_EQ((*gm)["fields"]["damegeCount"], 4);
    EXPECT_EQ((*gm)["fields"]["guardCount"], 0);
    const json* normal = dumpedObject(dump, "GameMain/TamagoAll/Tamago/TamagoNormal");
    ASSERT_TRUE(normal);
    EXPECT_EQ((*component(*normal, "SpriteRenderer"))["enabled"], false) << "the broken face shows";
    const json* big = dumpedObject(dump, "GameMain/TamagoAll/Tamago/TamagoBig");
    ASSERT_TRUE(big);
    // Only the end of the file name is matched, which leaves the part before it open.
    EXPECT_NE((*component(*big, "SpriteRenderer"))["sprite"].get<std::string>().find("_fun_2.png"),
              std::string::npos);
    const json* kara = dumpedObject(dump, "GameMain/TamagoAll/Kara");
    ASSERT_TRUE(kara);
    EXPECT_NE((*component(*kara, "SpriteRenderer"))["sprite"].get<std::string>().find("kara_4.png"),
              std::string::npos);

    std::ifstream shot(dir.str("out") + "/frame_000650.png", std::ios::binary);
    // Zeroed so that a missing or short file gives a plain mismatch instead of reading
    // uninitialised bytes. Bytes 1 to 3 of a PNG signature spell "PNG".
    char sig[8] = {};
    shot.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG") << "the screenshot of the broken egg";
}

// The first run finds the frame of the first strike. The second repeats the seed with one more
// tap, so the strike can be expected on the same frame, now guarded.
TEST(RoundE2e, ATapJustBeforeTheStrikeGuardsItAndASeedReplaysTheRound) {
    TempFolder dir;
    RoundRun a = playRound(dir, "a", kStart, 300);
    ASSERT_EQ(a.result.exitCode, 0) << a.result.output;
    const int contact = firstFrame(a.trace, [](const json& r) { return r.contains("strike"); });
    // Keeps the added tap, eight frames before contact, clear of the starting tap at frame 40.
    ASSERT_GT(contact, 60);
    RoundRun b = playRound(dir, "b",
                           std::string(kStart) + "at " + std::to_string(contact - 8) + " tap 270 700\n", 300);
    ASSERT_EQ(b.result.exitCode, 0) << b.result.output;
    const json& hit = b.trace[contact - 1];
    EXPECT_EQ(hit["strike"], "guarded") << hit;
    EXPECT_EQ(hit["score"], 1);
    EXPECT_NE(hit.dump().find("\"guard\""), std::string::npos) << "the egg's guard sound";
    // Compares the frames before the added tap only, since the runs may differ after it. With
    // contact at 100 the tap comes at 92, and indices 0 to 90 cover frames 1 to 91.
    for (int f = 0; f < contact - 9; ++f)
        EXPECT_EQ(a.trace[f]["next"], b.trace[f]["next"]) << "frame " << f + 1;
}

// A first run without further taps finds when the egg breaks. The second replays it with two more
// taps, timed from that frame, that bring up and press the decline button.
TEST(RoundE2e, TheContinueOfferDeclinedLeavesWithTheShortFade) {
    TempFolder dir;
    RoundRun a = playRound(dir, "a", kStart, 600);
    const int broke = firstFrame(a.trace, [](const json& r) { return r.value("cracks", 0) == 4; });
    ASSERT_GT(broke, 0);
    // Index `broke` is the frame after the break, so the offer must follow at once.
    EXPECT_EQ(a.trace[broke]["phase"], "offer");
    // The window fades in 0.8 s after the break, at 2 per second; a tap then brings the god down.
    const int godDown = broke + 160;
    const std::string script = std::string(kStart) + "at " + std::to_string(godDown) + " tap 270 900\n" +
                               "at " + std::to_string(godDown + 20) + " tap " + px(450, 768) + "\n";
    // Leaving is due at godDown + 21 and the load about 50 frames later, so 120 more frames cover
    // both.
    RoundRun b = playRound(dir, "b", script, godDown + 120);
    ASSERT_EQ(b.result.exitCode, 0) << b.result.output;
    const int leaving = firstFrame(b.trace, [](const json& r) { return r.value("phase", "") == "leaving"; });
    EXPECT_EQ(leaving, godDown + 21) << "the decline button clicks on the release, a frame after the press";
    const int loaded = firstFrame(b.trace, [](const json& r) { return r["scene"] == "Scene/game_result"; });
    // 0.5 / 0.6 * 60 gives 50 frames, against 150 for the ending without an offer.
    EXPECT_NEAR(loaded - leaving, (0.2 + 0.3) / 0.6 * 60, 3);
}

TEST(RoundE2e, TheBotStopsTappingAtItsScoreAndDeclinesTheOffer) {
    TempFolder dir;
    auto r =
        runTamago({"--headless", "--scene", "game_main", "--seed", "4", "--frames", "3000", "--bot",
                   "until=5,offer=decline", "--trace", dir.str("t.jsonl"), "--data-dir", dir.str("data")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto trace = readTrace(dir.str("t.jsonl"));
    // 3000 is only a ceiling, so a shorter trace proves that the bot ended the run itself.
    ASSERT_LT(trace.size(), 3000u) << "the bot quits once its round has reached the result screen";
    const int offer = firstFrame(trace, [](const json& l) { return l.value("phase", "") == "offer"; });
    const int leaving = firstFrame(trace, [](const json& l) { return l.value("phase", "") == "leaving"; });
    ASSERT_GT(offer, 0);
    EXPECT_GT(leaving, offer) << "declined";
    EXPECT_EQ(trace[leaving - 1]["score"], 5) << "the round ends at exactly the bot's score";
    // A result scene that was never reached gives -1 and fails this comparison as well.
    EXPECT_GT(firstFrame(trace, [](const json& l) { return l["scene"] == "Scene/game_result"; }), leaving);
}

TEST(RoundE2e, SimPlaysRoundsAndReportsTheScores) {
    TempFolder dir;
    // Stopping every round at 3 guards makes the mean, each percentile and the maximum exactly 3,
    // so the summary line can be compared word for word.
    auto r = runTamago({"sim", "--rounds", "4", "--seed", "2", "--ads", "nofill", "--bot", "until=3",
                        "--trace", dir.str("t.jsonl"), "--out", dir.str("out")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("score: mean 3.0  p10 3  p25 3  p50 3  p75 3  p90 3  max 3"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("mood stages reached"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scores 3-5  100.0 %"), std::string::npos)
        << "the dish band of score 3: " << r.output;
    const auto trace = readTrace(dir.str("t.jsonl"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front()["round"], 0);
    EXPECT_EQ(trace.back()["round"], 3);
    // Starts at -1, which no round uses, so the first record of round 0 is checked like those of
    // the later rounds.
    int round = -1;
    for (const auto& l : trace)
        if (l["round"] != round) {
            round = l["round"];
            EXPECT_EQ(l["timeScale"], 1.0)
                << "round " << round << " starts at full speed, not slowed by the last";
            EXPECT_FALSE(l.contains("fade")) << "round " << round << " starts without the last one's fade";
        }
    EXPECT_TRUE(std::filesystem::exists(dir.str("out") + "/scores.png"));
    auto bad = runTamago({"sim", "--rounds", "0"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("--rounds expects a whole number"), std::string::npos) << bad.output;
}

TEST(RoundE2e, SimRoundStoppedInTheSlowedOfferLeavesTheNextRoundAtNormalSpeed) {
    // Seed 1, a bot that stops at 3: the egg breaks and the offer slows the round before frame 900,
    // where the cap of a quarter minute stops it.
    TempFolder dir;
    // A quarter minute is 15 s, or 900 frames at 60 per second, and both rounds are expected to
    // hit that cap.
    auto r = runTamago({"sim", "--rounds", "2", "--seed", "1", "--bot", "until=3", "--max-minutes", "0.25",
                        "--trace", dir.str("t.jsonl")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("2 stopped at 0.25 minutes"), std::string::npos) << r.output;
    const auto trace = readTrace(dir.str("t.jsonl"));
    // Frame numbers are taken to run on across rounds, so second - 1 indexes the new round's first
    // record and second - 2 the last record of the old one.
    const int second = firstFrame(trace, [](const json& l) { return l["round"] == 1; });
    ASSERT_GT(second, 1);
    ASSERT_EQ(trace[second - 2]["phase"], "offer") << "the first round is stopped during the offer";
    // Without a slowed first round, the normal speed checked next would prove nothing.
    ASSERT_NE(trace[second - 2]["timeScale"].get<double>(), 1.0);
    EXPECT_EQ(trace[second - 1]["timeScale"].get<double>(), 1.0);
    const int playing =
        firstFrame(trace, [](const json& l) { return l["round"] == 1 && l.value("phase", "") == "playing"; });
    ASSERT_GT(playing, second);
    EXPECT_EQ(trace[playing - 1]["timeScale"].get<double>(), 1.0);
}

}  // namespace
}  // namespace tamago::e2e
