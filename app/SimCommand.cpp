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
    "                  [--trace FILE] [--out DIR] [--max-minutes M]\n"
    "  plays N rounds with the round bot, headless and without drawing, and prints the score\n"
    "  percentiles, the mean round length, how often each mood stage was reached and the dish\n"
    "  reached per score band; --out writes scores.png, a histogram with the dish bands marked.\n"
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

int percentile(std::vector<int> sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t i =
        std::min(sorted.size() - 1, static_cast<size_t>(std::floor(p * (sorted.size() - 1) + 0.5)));
    return sorted[i];
}

// Bars of the score histogram over alternating bands, one per dish, with a line at each dish's score.
Image histogram(const std::vector<int>& scores, const std::vector<int>& dishFrom) {
    const int W = 960, H = 420, left = 20, bottom = 20, top = 20;
    Image img = Image::blank(W, H, 4);
    auto fill = [&](int x0, int y0, int x1, int y1, uint32_t rgb) {  // y from the bottom
        for (int y = std::max(0, y0); y < std::min(H, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x) {
                uint8_t* p = img.at(x, H - 1 - y);
                p[0] = uint8_t(rgb >> 16), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb), p[3] = 255;
            }
    };
    fill(0, 0, W, H, 0xfff6e0);
    const int maxScore = std::max(10, *std::max_element(scores.begin(), scores.end()));
    const int plotW = W - 2 * left;
    auto xOf = [&](double s) { return left + static_cast<int>(std::lround(s / (maxScore + 1) * plotW)); };
    for (size_t d = 0; d < dishFrom.size() && dishFrom[d] <= maxScore; ++d) {
        const int to = d + 1 < dishFrom.size() ? std::min(dishFrom[d + 1], maxScore + 1) : maxScore + 1;
        fill(xOf(dishFrom[d]), bottom, xOf(to), H - top, d % 2 ? 0xfbe3c4 : 0xfff6e0);
        fill(xOf(dishFrom[d]), bottom, xOf(dishFrom[d]) + 1, H - top, 0xe0a15a);
    }
    const int bins = std::min(maxScore + 1, plotW / 4);
    std::vector<int> counts(bins, 0);
    for (int s : scores) ++counts[std::min(bins - 1, static_cast<int>(double(s) / (maxScore + 1) * bins))];
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    for (int b = 0; b < bins; ++b) {
        const int h = static_cast<int>(std::lround(double(counts[b]) / most * (H - top - bottom)));
        const int x0 = left + b * plotW / bins, x1 = left + (b + 1) * plotW / bins - 1;
        fill(x0, bottom, std::max(x0 + 1, x1), bottom + h, 0xf29a1e);
    }
    fill(left, bottom - 2, W - left, bottom, 0x5a3a22);
    return img;
}

}  // namespace

int runSimCommand(int argc, char** argv, const fs::path& exe) {
    int rounds = 0;
    uint64_t seed = 1;
    std::string botKeys, traceFile, outDir, ads = "fill";
    double maxMinutes = 30;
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
    double mean = 0;
    for (int s : scores) mean += s;
    mean /= double(scores.size());
    std::printf("rounds %d (%d stopped at %g minutes), %llu frames in %.2f s: %.0f frames per second\n",
                rounds, stopped, maxMinutes, static_cast<unsigned long long>(totalFrames), seconds,
                double(totalFrames) / std::max(seconds, 1e-9));
    std::printf("score: mean %.1f  p10 %d  p25 %d  p50 %d  p75 %d  p90 %d  max %d\n", mean,
                percentile(sorted, 0.10), percentile(sorted, 0.25), percentile(sorted, 0.50),
                percentile(sorted, 0.75), percentile(sorted, 0.90), sorted.back());
    std::printf("round length: mean %.1f s\n", frames / double(results.size()) / 60.0);
    std::printf("mood stages reached: first super stage %.1f %%, second %.1f %%\n", 100.0 * first / rounds,
                100.0 * second / rounds);
    const auto& dishes = EggDishDataSet001::eggData()[0];
    std::vector<int> dishFrom;
    for (const auto& d : dishes) dishFrom.push_back(d.Num);
    std::map<int, int> perDish;
    for (int s : scores) ++perDish[EggDishDataSet001::getDataFromScore(s).ID];
    std::printf("dish reached per score band:\n");
    for (const auto& [id, count] : perDish) {
        const auto& d = dishes[static_cast<size_t>(id)];
        const int to = id + 1 < int(dishes.size()) ? dishes[static_cast<size_t>(id) + 1].Num - 1 : 99999;
        std::printf("  %02d  scores %d-%d  %5.1f %%  %s\n", id, d.Num, to, 100.0 * count / rounds,
                    d.Name.c_str());
    }
    if (!outDir.empty()) {
        fs::create_directories(outDir, ec);
        auto png = codec.encodePng(histogram(scores, dishFrom));
        const fs::path file = fs::path(outDir) / "scores.png";
        if (!png || !writeFileAtomically(file, *png)) return simFail("cannot write " + file.string());
        std::printf("histogram: %s\n", file.string().c_str());
    }
    return 0;
}

}  // namespace tamago
