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

#include "app/Calibrate.h"
#include "app/CommandLine.h"
#include "app/InputRecorder.h"
#include "app/RoundBot.h"
#include "app/ScorePlot.h"
#include "app/UndrawnGame.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessPlatform.h"
#include "game/dishes/EggDishDataSet001.h"
#include "game/progress/GameDataManager.h"
#include "game/round/GameMainController.h"
#include "game/shell/SceneChangeManager.h"
#include "platform/sdl/SdlImageCodec.h"

namespace fs = std::filesystem;

namespace tamago {

namespace {

// The option lists come from the kSim and kCalibrate tables through optionsHelp, and kSim is also
// the table readCommandLine checks the words against, so a new option's help text belongs in its
// table row, not here.
std::string simUsage() {
    return "usage: tamago sim --rounds N [options]\n"
           "  plays N rounds with the round bot, headless and without drawing, and prints the score\n"
           "  percentiles, the mean round length, how often each mood stage was reached and the dish\n"
           "  reached per score band.\n" +
           optionsHelp(kSim) +
           "       tamago sim --calibrate FILE... [options]\n"
           "  replays recordings (tamago --record FILE), measures the timing against each strike and\n"
           "  prints the --bot settings that play like it, with the score percentiles of both.\n" +
           optionsHelp(kCalibrate);
}

// The message goes to stderr, so stdout holds results only. It answers 2, so a caller can report
// and leave in one statement.
int simFail(const std::string& message) {
    std::fprintf(stderr, "tamago sim: %s\n", message.c_str());
    return 2;
}

// The headless platform with the bot's finger added to its (empty) input.
class SimPlatform : public HeadlessPlatform {
  public:
    using HeadlessPlatform::HeadlessPlatform;
    // Neither pointer is owned. Both stay null until simulateRounds sets them, and poll skips
    // whichever is null.
    RoundBot* bot = nullptr;
    InputRecorder* recorder = nullptr;
    // The order matters: the bot adds its touches to the events first and the recorder takes the
    // frame last, so a recording contains the bot's finger and not just the empty headless input.
    void poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) override {
        HeadlessPlatform::poll(input, app);
        if (bot) bot->poll(input);
        if (recorder) recorder->frame(input, app, screenHeight());
    }
};

}  // namespace

// One engine and one bot serve all the rounds; each pass reloads the scene and then runs frames
// until the controller is leaving or the cap is hit. A failure in a later round also discards the
// rounds already played, so the answer holds either every round or none.
std::vector<SimRound> simulateRounds(const fs::path& exe, BotOptions botOptions, int rounds, uint64_t seed,
                                     bool noFill, double maxMinutes, const std::string& traceFile,
                                     std::string& error, InputRecorder* recorder) {
    // Declared before the engine and the game so that it is destroyed after them: the folder must
    // still exist while they shut down.
    const ScratchDataFolder scratch("tamago-sim-");
    const fs::path& data = scratch.path();

    // runSimCommand writes the same 540 by 960 into the recording's settings, safe area and header
    // text, so a change of size has to be made in both functions.
    SimPlatform platform(540, 960);
    SdlImageCodec codec;
    platform.setImageCodec(&codec);  // pictures load; nothing is drawn
    EngineConfig config{Resources::findRoot(exe), data};
    config.seed = seed;
    config.seeded = true;
    GameDataManager::BeginNewRun();
    SceneChangeManager::BeginNewRun();
    Engine engine(config, &platform);
    UndrawnGame game(engine, noFill ? SimulatedAdsConfig::Fill::NoFill : SimulatedAdsConfig::Fill::Fill);
    SimulatedAdsNetwork& network = game.ads;
    if (!traceFile.empty() && !engine.trace().open(traceFile)) {
        error = "cannot write " + traceFile;
        return {};
    }
    // The count given to this function replaces whatever the bot options carried, so the bot and
    // the loop below agree on the number of rounds.
    botOptions.rounds = rounds;
    RoundBot bot(engine, botOptions, &network, seed);
    platform.bot = &bot;
    platform.recorder = recorder;

    // The limit counts frames of game time at 60 a second, not wall time: 30 minutes give 30 * 60
    // * 60 = 108000 frames. A tiny value such as 0.0001 truncates to 0, and the round still plays
    // one frame because the cap is tested after it.
    const uint64_t cap = static_cast<uint64_t>(maxMinutes * 60 * 60);
    std::vector<SimRound> results;
    for (int r = 0; r < rounds; ++r) {
        // The next round starts where the result screen's retry would start it: at full speed, with
        // the change of scene that the last round began left behind.
        SceneChangeManager::BeginNewRun();
        engine.time().setTimeScale(1);
        if (auto err = engine.loadSceneNow("game_main"); !err.empty()) {
            error = err;
            return {};
        }
        bot.roundRestarted();
        // Each load makes a new controller, so it is looked up again every round, after the scene
        // is in place.
        const Ref<GameMainController> gm(engine.findFirst<GameMainController>());
        if (!gm) {
            error = "the scene game_main has no round controller";
            return {};
        }
        SimRound result;
        for (uint64_t f = 0;; ++f) {
            engine.trace().set("round", r);
            engine.runFrame();
            // Read again after every frame, since the frame just run may have destroyed the
            // controller; a null here means the scene went away before the round reached its end.
            GameMainController* c = gm.get();
            if (!c) {
                error = "round " + std::to_string(r) + " left its scene before it ended";
                return {};
            }
            const int mood = c->okanState;
            using M = GameMainController;
            // Calm is 0, red or blue is 1 and any other mood counts as 2, so a mood added to the
            // controller would land in the second stage. The maximum below keeps the highest stage
            // even if the mood later calms down.
            const int stage = mood == M::kMoodCalm                            ? 0
                              : (mood == M::kMoodRed || mood == M::kMoodBlue) ? 1
                                                                              : 2;
            result.topStage = std::max(result.topStage, stage);
            result.frames = f + 1;
            // Tested before the cap, so a round that ends on its very last permitted frame counts
            // as finished. The text is compared through std::string because comparing two char
            // pointers would compare addresses.
            if (std::string(c->phase()) == "leaving") {
                result.score = GameDataManager::gdNowScore;
                break;
            }
            // A round cut off here never reached the phase where the final score is read, so its
            // score is the controller's running guardCount, and it is marked as stopped.
            if (f + 1 >= cap) {
                result.score = c->guardCount;
                result.stopped = true;
                break;
            }
        }
        results.push_back(result);
    }
    return results;
}

int runSimCommand(int argc, char** argv, const fs::path& exe) {
    int rounds = 0;
    uint64_t seed = 1;
    std::string botKeys, traceFile, outDir, ads = "fill";
    double maxMinutes = 30;
    bool json = false;
    std::string recordFile;
    const std::vector<std::string> args(argv, argv + argc);
    // Looked for before the options are parsed, because calibration has its own option table; it
    // receives only the words that follow --calibrate.
    if (const auto at = std::find(args.begin(), args.end(), "--calibrate"); at != args.end())
        return runCalibrateCommand(std::vector<std::string>(at + 1, args.end()), exe);
    std::string readError;
    const auto given = readCommandLine(args, kSim, " (see tamago sim --help)", readError);
    if (!given) return simFail(readError);
    for (const GivenOption& option : *given) {
        const std::string& a = option.name;
        const std::string& v = option.value;
        if (a == "--help") {
            std::fputs(simUsage().c_str(), stdout);
            return 0;
        } else if (a == "--rounds") {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // An empty value parses as 0 and falls to the lower bound, trailing text as in 12x
            // leaves end on the x, and an overflow saturates far above the upper bound.
            if (*end || n < 1 || n > 1000000)
                return simFail("--rounds expects a whole number from 1 to 1000000");
            rounds = static_cast<int>(n);
        } else if (a == "--seed") {
            char* end = nullptr;
            seed = std::strtoull(v.c_str(), &end, 10);
            // strtoull accepts a minus sign and wraps the number round, and reads an empty text as
            // 0, which is a valid seed, so both need their own test.
            if (*end || v.empty() || v[0] == '-') return simFail("--seed expects a whole number");
        } else if (a == "--bot") {
            botKeys = v;
        } else if (a == "--trace") {
            traceFile = v;
        } else if (a == "--out") {
            outDir = v;
        } else if (a == "--record") {
            recordFile = v;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--ads") {
            if (v != "fill" && v != "nofill") return simFail("--ads expects fill or nofill");
            ads = v;
        } else if (a == "--max-minutes") {
            char* end = nullptr;
            maxMinutes = std::strtod(v.c_str(), &end);
            // Written as a negation so that NaN, which fails every comparison, is refused too.
            // Zero itself is also refused.
            if (*end || !(maxMinutes > 0) || maxMinutes > 600)
                return simFail("--max-minutes expects 0 to 600");
        } else {
            return simFail("option " + a + " has no case in runSimCommand");  // a row of the table for kSim
        }
    }
    // Zero is the starting value and the parser refuses it, so it can only mean that --rounds was
    // not given.
    if (rounds < 1) return simFail("--rounds N is needed (see tamago sim --help)");
    std::string error;
    auto botOptions = parseBotOptions(botKeys, error);
    if (!botOptions) return simFail(error);

    // One round is one session from the round's scene: its recording replays as it was played.
    std::unique_ptr<InputRecorder> recorder;
    if (!recordFile.empty()) {
        if (rounds != 1) return simFail("--record records one round: give it with --rounds 1");
        RecordedSettings settings;
        settings.seed = seed;
        settings.width = 540;
        settings.height = 960;
        settings.safeArea = {0, 0, 540, 960};
        settings.ads = ads;
        settings.scene = "game_main";
        // argv starts after the subcommand, so the word is put back to make the recorded command
        // complete.
        std::vector<std::string> command = {"sim"};
        for (int i = 0; i < argc; ++i) command.push_back(argv[i]);
        recorder = std::make_unique<InputRecorder>(
            recordingHeader(settings, command, "", "540x960 pixels, undrawn"));
        if (!recorder->openFile(recordFile)) return simFail("cannot write the recording " + recordFile);
    }
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<SimRound> results = simulateRounds(exe, *botOptions, rounds, seed, ads == "nofill",
                                                         maxMinutes, traceFile, error, recorder.get());
    // Finished before the failure test below, so the recording is also closed off when the round
    // could not be played.
    if (recorder) recorder->finish();
    // At least one round was asked for, so an empty answer can only mean failure.
    if (results.empty()) return simFail(error);
    uint64_t totalFrames = 0;
    for (const auto& r : results) totalFrames += r.frames;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::vector<int> scores;
    double frames = 0;
    int first = 0, second = 0, stopped = 0;
    for (const auto& r : results) {
        scores.push_back(r.score);
        frames += double(r.frames);
        // A round that reached the second stage is counted in both totals, so the two shares
        // overlap and do not add up to 100 %.
        first += r.topStage >= 1;
        second += r.topStage >= 2;
        stopped += r.stopped;
    }
    // The percentiles and the maximum need ascending order, while the summary keeps the scores in
    // the order played.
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
    // Frames divided by 60 give seconds of game time: a mean of 5400 frames is 90 s, however fast
    // the simulation ran.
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
    // The dish ID serves as an index, so the table's IDs must run from 0 in the order of its rows.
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
            // A band ends one below the next dish's starting score: with starts of 10 and 25 the
            // first prints 10-24. The last dish has no successor and prints 99999 as its end.
            const int to = id + 1 < sum.dishes.size() ? sum.dishes[id + 1].from - 1 : 99999;
            std::printf("  %02d  scores %d-%d  %5.1f %%  %s\n", d.id, d.from, to, 100.0 * d.rounds / rounds,
                        d.name.c_str());
        }
    }
    if (!outDir.empty()) {
        if (auto bad = writeScorePictures(outDir, scoresSvg(sum)); !bad.empty()) return simFail(bad);
        // Left out with --json, so that stdout carries nothing but the JSON document.
        if (!json) std::printf("histogram: %s\n", (fs::path(outDir) / "scores.png").string().c_str());
    }
    return 0;
}

}  // namespace tamago
