// `tamago sim`: the round bot plays many rounds headless, without drawing, as fast as it can, and the
// command prints the score distribution, the round lengths, how far the mother's moods got and the
// dish each score earns, with a histogram picture of the scores.
#include "app/SimCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/RoundBot.h"
#include "app/ScorePlot.h"
#include "app/UndrawnGame.h"
#include "game/dishes/EggDishDataSet001.h"
#include "game/progress/GameDataManager.h"
#include "game/round/GameMainController.h"
#include "game/shell/SceneChangeManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/HeadlessPlatform.h"
#include "platform/sdl/SdlImageCodec.h"

namespace fs = std::filesystem;

namespace tamago {

namespace {

const char* kSimUsage =
    "usage: tamago sim --rounds N [--seed S] [--bot KEY=VALUE,...] [--ads fill|nofill]\n"
    "                  [--trace FILE] [--out DIR] [--json] [--max-minutes M]\n"
    "  plays N rounds with the round bot, headless and without drawing, and prints the score\n"
    "  percentiles, the mean round length, how often each mood stage was reached and the dish\n"
    "  reached per score band; --out writes scores.png (and scores.svg), the histogram with its\n"
    "  axes, the dish bands, the percentiles and the mood stages; --json prints the summary as JSON.\n"
    "  A round still going after M minutes of game time (default 30) is stopped and counted apart.\n";

int simFail(const std::string& message) {
    std::fprintf(stderr, "tamago sim: %s\n", message.c_str());
    return 2;
}

// The headless platform with the bot's finger added to its (empty) input.
class SimPlatform : public HeadlessPlatform {
  public:
    using HeadlessPlatform::HeadlessPlatform;
    RoundBot* bot = nullptr;
    void poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) override {
        HeadlessPlatform::poll(input, app);
        if (bot) bot->poll(input);
    }
};

struct RoundResult {
    int score = 0;
    uint64_t frames = 0;
    int topStage = 0;  // 0 normal, 1 first super stage, 2 second
    bool stopped = false;
};

}  // namespace

int runSimCommand(int argc, char** argv, const fs::path& exe) {
    int rounds = 0;
    uint64_t seed = 1;
    std::string botKeys, traceFile, outDir, ads = "fill";
    double maxMinutes = 30;
    bool json = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kSimUsage, stdout);
            return 0;
        } else if (a == "--rounds" && value(v)) {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (*end || n < 1 || n > 1000000)
                return simFail("--rounds expects a whole number from 1 to 1000000");
            rounds = static_cast<int>(n);
        } else if (a == "--seed" && value(v)) {
            char* end = nullptr;
            seed = std::strtoull(v.c_str(), &end, 10);
            if (*end || v.empty() || v[0] == '-') return simFail("--seed expects a whole number");
        } else if (a == "--bot" && value(v)) {
            botKeys = v;
        } else if (a == "--trace" && value(v)) {
            traceFile = v;
        } else if (a == "--out" && value(v)) {
            outDir = v;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--ads" && value(v)) {
            if (v != "fill" && v != "nofill") return simFail("--ads expects fill or nofill");
            ads = v;
        } else if (a == "--max-minutes" && value(v)) {
            char* end = nullptr;
            maxMinutes = std::strtod(v.c_str(), &end);
            if (*end || !(maxMinutes > 0) || maxMinutes > 600)
                return simFail("--max-minutes expects 0 to 600");
        } else {
            return simFail("unknown or incomplete option \"" + a + "\" (see tamago sim --help)");
        }
    }
    if (rounds < 1) return simFail("--rounds N is needed (see tamago sim --help)");
    std::string error;
    auto botOptions = parseBotOptions(botKeys, error);
    if (!botOptions) return simFail(error);

    // The runs never touch the player's save: a data folder of their own, removed afterwards.
    std::error_code ec;
    const fs::path data =
        fs::temp_directory_path() / ("tamago-sim-" + std::to_string(std::random_device{}()));
    fs::create_directories(data, ec);
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(dir, e);
        }
    } cleanup{data};

    SimPlatform platform(540, 960);
    SdlImageCodec codec;
    platform.setImageCodec(&codec);  // pictures load; nothing is drawn
    EngineConfig config{Resources::findRoot(exe), data};
    config.seed = seed;
    config.seeded = true;
    GameDataManager::BeginNewRun();
    SceneChangeManager::BeginNewRun();
    Engine engine(config, &platform);
    UndrawnGame game(engine,
                     ads == "nofill" ? SimulatedAdsConfig::Fill::NoFill : SimulatedAdsConfig::Fill::Fill);
    SimulatedAdsNetwork& network = game.ads;
    if (!traceFile.empty() && !engine.trace().open(traceFile)) return simFail("cannot write " + traceFile);
    botOptions->rounds = rounds;
    RoundBot bot(engine, *botOptions, &network, seed);
    platform.bot = &bot;

    const uint64_t cap = static_cast<uint64_t>(maxMinutes * 60 * 60);
    std::vector<RoundResult> results;
    uint64_t totalFrames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        // The next round starts where the result screen's retry would start it: at full speed, with
        // the change of scene that the last round began left behind.
        SceneChangeManager::BeginNewRun();
        engine.time().setTimeScale(1);
        if (auto err = engine.loadSceneNow("game_main"); !err.empty()) return simFail(err);
        bot.roundRestarted();
        const Ref<GameMainController> gm(engine.findFirst<GameMainController>());
        if (!gm) return simFail("the scene game_main has no round controller");
        RoundResult result;
        for (uint64_t f = 0;; ++f) {
            engine.trace().set("round", r);
            engine.runFrame();
            ++totalFrames;
            GameMainController* c = gm.get();
            if (!c) return simFail("round " + std::to_string(r) + " left its scene before it ended");
            const int mood = c->okanState;
            result.topStage = std::max(result.topStage, mood == 0 ? 0 : (mood == 1 || mood == 10) ? 1 : 2);
            result.frames = f + 1;
            if (std::string(c->phase()) == "leaving") {
                result.score = GameDataManager::gdNowScore;
                break;
            }
            if (f + 1 >= cap) {
                result.score = c->guardCount;
                result.stopped = true;
                break;
            }
        }
        results.push_back(result);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::vector<int> scores;
    double frames = 0;
    int first = 0, second = 0, stopped = 0;
    for (const auto& r : results) {
        scores.push_back(r.score);
        frames += double(r.frames);
        first += r.topStage >= 1;
        second += r.topStage >= 2;
        stopped += r.stopped;
    }
    std::vector<int> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    ScoreSummary sum;
    sum.rounds = rounds;
    sum.stopped = stopped;
    sum.seed = seed;
    sum.bot = botOptionsText(*botOptions);
    sum.scores = scores;
    for (int s : scores) sum.meanScore += s;
    sum.meanScore /= double(scores.size());
    sum.meanSeconds = frames / double(results.size()) / 60.0;
    sum.p10 = scorePercentile(sorted, 0.10);
    sum.p25 = scorePercentile(sorted, 0.25);
    sum.p50 = scorePercentile(sorted, 0.50);
    sum.p75 = scorePercentile(sorted, 0.75);
    sum.p90 = scorePercentile(sorted, 0.90);
    sum.max = sorted.back();
    sum.firstStage = double(first) / rounds;
    sum.secondStage = double(second) / rounds;
    const auto& dishes = EggDishDataSet001::eggData()[0];
    for (const auto& d : dishes) sum.dishes.push_back({d.ID, d.Num, d.Name, 0});
    for (int s : scores) ++sum.dishes[static_cast<size_t>(EggDishDataSet001::getDataFromScore(s).ID)].rounds;
    if (json) {
        std::printf("%s\n", scoresJson(sum).dump(2).c_str());
    } else {
        std::printf("rounds %d (%d stopped at %g minutes), %llu frames in %.2f s: %.0f frames per second\n",
                    rounds, stopped, maxMinutes, static_cast<unsigned long long>(totalFrames), seconds,
                    double(totalFrames) / std::max(seconds, 1e-9));
        std::printf("score: mean %.1f  p10 %d  p25 %d  p50 %d  p75 %d  p90 %d  max %d\n", sum.meanScore,
                    sum.p10, sum.p25, sum.p50, sum.p75, sum.p90, sum.max);
        std::printf("round length: mean %.1f s\n", sum.meanSeconds);
        std::printf("mood stages reached: first super stage %.1f %%, second %.1f %%\n",
                    100.0 * sum.firstStage, 100.0 * sum.secondStage);
        std::printf("dish reached per score band:\n");
        for (size_t id = 0; id < sum.dishes.size(); ++id) {
            const auto& d = sum.dishes[id];
            if (!d.rounds) continue;
            const int to = id + 1 < sum.dishes.size() ? sum.dishes[id + 1].from - 1 : 99999;
            std::printf("  %02d  scores %d-%d  %5.1f %%  %s\n", d.id, d.from, to, 100.0 * d.rounds / rounds,
                        d.name.c_str());
        }
    }
    if (!outDir.empty()) {
        if (auto bad = writeScorePictures(outDir, scoresSvg(sum)); !bad.empty()) return simFail(bad);
        if (!json) std::printf("histogram: %s\n", (fs::path(outDir) / "scores.png").string().c_str());
    }
    return 0;
}

}  // namespace tamago
