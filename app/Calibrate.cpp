// Calibrating the bot from recordings: the replay runs undrawn, and at each frame's poll, before the
// frame runs, the arm is looked at as the bot looks at it; the presses of the same poll are what the
// player answered with.
#include "app/Calibrate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "app/CommandLine.h"
#include "app/InputRecorder.h"
#include "app/Options.h"
#include "app/ScorePlot.h"
#include "app/SimCommand.h"
#include "app/UndrawnGame.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessPlatform.h"
#include "game/progress/GameDataManager.h"
#include "game/round/GameMainController.h"
#include "game/shell/SceneChangeManager.h"
#include "platform/sdl/SdlImageCodec.h"

namespace fs = std::filesystem;

namespace tamago {

namespace {

// One wind-up and the first press that answered it. Frames are counted in polls from 1, which
// leaves 0 free to mean "no tap".
struct Strike {
    uint64_t frame = 0;
    double speed = 1;
    bool charged = false;
    uint64_t openerFrames = 0;  // the opener's extra hold, in frames, once seen
    uint64_t tap = 0;           // frame of the first press answering it (0: none)
    // The play field closed (the egg broke, the round ended) before it was answered or the next
    // wind-up began; nearly always the miss that broke the egg, so it counts as one.
    bool cut = false;
};

class WatchingPlatform : public HeadlessPlatform {
  public:
    // The platform must exist before the engine that is built on it, so it holds references to the
    // caller's pointers and sees them change from null once the engine and the ads are there. Both
    // variables must outlive it.
    WatchingPlatform(int w, int h, Engine*& engine, SimulatedAdsNetwork*& ads)
        : HeadlessPlatform(w, h), engine_(engine), ads_(ads) {}
    std::vector<Strike> strikes;
    int extraTaps = 0;

    // The arm is looked at before the presses are walked, so a press in the same poll as a wind-up
    // answers that new wind-up, with a delay of 0 frames. The frame count advances even while the
    // field is closed, which keeps delays in step with the replay.
    void poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) override {
        HeadlessPlatform::poll(input, app);
        ++frame_;
        const bool open = engine_ && onPlayField();
        // Only the change from open to closed marks a strike, and only the newest one if it has no
        // tap yet.
        if (!open && wasOpen_ && !strikes.empty() && !strikes.back().tap) strikes.back().cut = true;
        wasOpen_ = open;
        // Presses made while the field is closed, on menus or ads for example, are neither answers
        // nor extra taps.
        if (!open) return;
        if (const auto sight = arm_.look(*engine_)) {
            // An older strike without a tap stays at 0 from here on, because presses go to the
            // newest entry only; it is counted as missed.
            if (sight->windUp) strikes.push_back({frame_, sight->speed, sight->charged, 0, 0});
            // An opener first seen after the press is ignored: its hold must not be taken off a
            // reaction that is already over.
            if (sight->opener && !strikes.empty() && !strikes.back().tap)
                strikes.back().openerFrames = reactionFrames(kOpenerHoldMs, sight->speed);
        }
        for (const InputEvent& e : input)
            if (e.type == InputEvent::Type::PointerDown && !strikes.empty()) {
                Strike& s = strikes.back();
                if (!s.tap)
                    s.tap = frame_;
                else
                    ++extraTaps;
            }
    }

  private:
    // Where the bot taps strikes: the round's scene, nothing over it, no fade, no start canvas, no offer.
    bool onPlayField() {
        Engine& e = *engine_;
        // The watcher is reset on a scene change so that what it saw of the old scene's arm does
        // not carry into the new one.
        if (e.sceneName() != scene_) {
            scene_ = e.sceneName();
            arm_.reset();
        }
        if (scene_ != "game_main" || (ads_ && ads_->fullScreenShowing())) return false;
        const SceneChangeManager* fader = SceneChangeManager::Instance(e);
        if (fader && fader->isFade()) return false;
        // An object that cannot be found counts as not showing, so its absence does not close the
        // field.
        SceneObject* start = e.find("GameStartCanvas");
        SceneObject* question = e.find("RewardCanvas/Window");
        return !(start && start->activeSelf()) && !(question && question->activeInHierarchy());
    }

    Engine*& engine_;
    SimulatedAdsNetwork*& ads_;
    ArmWatcher arm_;
    std::string scene_;
    uint64_t frame_ = 0;
    bool wasOpen_ = false;
};

// Takes its own copy to sort, so the caller's scores keep their order.
std::string percentiles(std::vector<int> scores) {
    if (scores.empty()) return "no finished rounds";
    std::sort(scores.begin(), scores.end());
    char line[160];
    std::snprintf(line, sizeof line, "p10 %4d  p50 %4d  p90 %4d  (%zu rounds)", scorePercentile(scores, 0.1),
                  scorePercentile(scores, 0.5), scorePercentile(scores, 0.9), scores.size());
    return line;
}

}  // namespace

// Every failing return comes before the first change to `timing`, so a recording that cannot be
// replayed adds nothing to it. A good one adds to the counts and lists left by the recordings
// before it.
std::string measureRecording(const fs::path& exe, const std::string& file, StrikeTiming& timing) {
    FileReadError readError;
    auto text = readFileBytes(file, kMaxInputScriptBytes, &readError);
    if (!text) return "cannot read the recording " + describeReadError(file, readError);
    InputScript script;
    std::string error;
    if (!InputScript::parse(std::string(text->begin(), text->end()), script, error))
        return file + ": " + error;
    const auto words = withRecordedOptions(script, {"--headless"}, error);
    if (!words) return file + ": " + error;
    auto opt = parseOptions(*words, error);
    if (!opt) return file + ": " + error;
    // Without the recorded seed the replay would draw other random numbers, and the recorded
    // presses would meet different strikes.
    if (!opt->seed) return file + " is not a recording (it has no \"#@ options --seed\" line)";
    uint64_t last = 0;
    // Must be read before the script is moved into the platform below. A script without events
    // leaves 0, and then no frame is run.
    for (const auto& e : script.events) last = std::max(last, e.frame);

    const ScratchDataFolder scratch("tamago-calibrate-");
    const fs::path& data = scratch.path();

    // The round is replayed from the save it was played on, when the recording carries it.
    if (auto note = restoreStartData(script, data); !note.empty()) return file + ": " + note;
    Engine* enginePtr = nullptr;
    SimulatedAdsNetwork* adsPtr = nullptr;
    WatchingPlatform platform(opt->width, opt->height, enginePtr, adsPtr);
    // The option counts from the top and the platform from the bottom: on a 960 pixel screen, y 60
    // and height 880 become a bottom edge at 20.
    if (opt->safeArea)
        platform.setSafeArea({opt->safeArea->x, float(opt->height) - opt->safeArea->y - opt->safeArea->h,
                              opt->safeArea->w, opt->safeArea->h});
    platform.setScript(std::move(script));
    SdlImageCodec codec;
    platform.setImageCodec(&codec);
    EngineConfig config{Resources::findRoot(exe), data};
    config.seed = *opt->seed;
    config.seeded = true;
    if (opt->language) config.language = *opt->language;
    // The score read below is static and outlives an engine, so each recording starts a new run
    // before its engine is built.
    GameDataManager::BeginNewRun();
    SceneChangeManager::BeginNewRun();
    // Declared after the platform, so the engine is destroyed first, while the platform it points
    // to still exists.
    Engine engine(config, &platform);
    const auto fill = opt->ads == "nofill" ? SimulatedAdsConfig::Fill::NoFill
                      : opt->ads == "fail" ? SimulatedAdsConfig::Fill::Fail
                                           : SimulatedAdsConfig::Fill::Fill;
    UndrawnGame game(engine, fill, opt->adsDelay ? *opt->adsDelay : 0);
    // From here the watching platform can see the game; both pointers are set before the scene
    // loads and the first frame runs.
    adsPtr = &game.ads;
    enginePtr = &engine;
    if (auto err = engine.loadSceneNow(opt->scene.empty() ? "game_title" : opt->scene); !err.empty())
        return file + ": " + err;
    bool leaving = false;
    for (uint64_t f = 0; f < last && !engine.quitRequested(); ++f) {
        engine.runFrame();
        const auto* c = engine.sceneName() == "game_main" ? engine.findFirst<GameMainController>() : nullptr;
        const bool nowLeaving = c && std::string(c->phase()) == "leaving";
        // The phase can last several frames, so the score is taken only on the first of them. Once
        // the scene or the phase changes, the flag drops and the next round can be counted.
        if (nowLeaving && !leaving) timing.scores.push_back(GameDataManager::gdNowScore);
        leaving = nowLeaving;
    }
    // A strike still unanswered when the recording ends may have been answered a moment later: it
    // says nothing either way.
    if (!platform.strikes.empty() && !platform.strikes.back().tap) {
        platform.strikes.pop_back();
        ++timing.unfinished;
    }
    double speedSum = 0;
    for (const Strike& s : platform.strikes) {
        timing.cut += s.cut;
        ++timing.strikes;
        speedSum += s.speed;
        // A missed strike counts towards the share of misses but has no reaction to measure.
        if (!s.tap) continue;
        ++timing.tapped;
        // Subtracting as doubles lets a press made during the opener's hold come out negative
        // instead of wrapping around.
        const double frames = double(s.tap - s.frame) - double(s.openerFrames);
        // Frames become milliseconds of the arm's own time, so strikes of different speeds
        // compare: 12 frames at speed 2 are 200 ms on the clock and 400 ms here. A charged strike
        // also loses its charge hold.
        timing.reactions.push_back(frames * 1000.0 / 60.0 * s.speed - (s.charged ? kChargeHoldMs : 0));
    }
    if (timing.strikes) timing.frameMs = 1000.0 / 60.0 * speedSum / double(platform.strikes.size());
    timing.extraTaps += platform.extraTaps;
    return {};
}

// Without any reactions, the reaction and jitter keep the defaults of BotOptions; the miss share
// is set either way.
BotOptions botLike(const StrikeTiming& t) {
    BotOptions o;
    if (!t.reactions.empty()) {
        double mean = 0, var = 0;
        for (double r : t.reactions) mean += r;
        mean /= double(t.reactions.size());
        for (double r : t.reactions) var += (r - mean) * (r - mean);
        // The sample variance divides by n - 1; the lower limit of 1 keeps a single reaction from
        // dividing zero by zero.
        var /= std::max<double>(1, double(t.reactions.size()) - 1);
        // Whole frames round each reaction: a spread of one frame's length, evenly, is theirs.
        const double rounding = t.frameMs * t.frameMs / 12;
        o.reactionMs = std::max(0.0, std::round(mean));
        // Variances subtract, not spreads: with 16.67 ms frames the rounding part is about 23, so
        // a measured variance of 423 gives a jitter of 20. A variance below the rounding part
        // gives 0 rather than the root of a negative number.
        o.jitterMs = std::round(std::sqrt(std::max(0.0, var - rounding)));
    }
    // Rounded to three decimals: 6 taps on 7 strikes give 142.857, then 143, then 0.143.
    o.miss = t.strikes ? std::round(1000.0 * (t.strikes - t.tapped) / t.strikes) / 1000.0 : 0;
    return o;
}

// Returns 2 for a mistake on the command line, 1 when a recording or the bot's rounds fail or too
// few strikes were answered, and 0 after a full report or the help.
int runCalibrateCommand(const std::vector<std::string>& args, const fs::path& exe) {
    std::vector<std::string> files;
    // The help text in optionTable() states this default and the seed's, so change them together.
    int rounds = 40;
    uint64_t seed = 1;
    std::string readError;
    const auto given = readCommandLine(
        args, kCalibrate, " (--calibrate takes recordings, --rounds N and --seed S)", readError, &files);
    if (!given) {
        std::fprintf(stderr, "tamago sim: %s\n", readError.c_str());
        return 2;
    }
    // Options act in the order given: a repeated one overrides the earlier value, and --help ends
    // the command before later values are checked.
    for (const GivenOption& option : *given) {
        char* end = nullptr;
        if (option.name == "--help") {
            std::fputs(optionsHelp(kCalibrate).c_str(), stdout);
            return 0;
        } else if (option.name == "--rounds") {
            rounds = int(std::strtol(option.value.c_str(), &end, 10));
            if (*end || rounds < 1 || rounds > 100000) {
                std::fprintf(stderr, "tamago sim: --rounds expects a whole number from 1 to 100000\n");
                return 2;
            }
        } else if (option.name == "--seed") {
            seed = std::strtoull(option.value.c_str(), &end, 10);
            if (*end) {
                std::fprintf(stderr, "tamago sim: --seed expects a whole number\n");
                return 2;
            }
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "tamago sim: --calibrate needs one or more recordings (tamago --record FILE)\n");
        return 2;
    }
    StrikeTiming timing;
    // The first recording that fails ends the command, so the figures printed are for all the
    // files named or not printed at all.
    for (const auto& f : files)
        if (auto bad = measureRecording(exe, f, timing); !bad.empty()) {
            std::fprintf(stderr, "tamago sim: %s\n", bad.c_str());
            return 1;
        }
    // A spread needs two reactions; one alone would give a jitter of 0 whatever the player's
    // timing.
    if (timing.tapped < 2) {
        std::fprintf(stderr, "tamago sim: the recordings answer %d strikes; calibrating needs at least 2\n",
                     timing.tapped);
        return 1;
    }
    const BotOptions bot = botLike(timing);
    // These strikes were taken out of the seen and missed counts, so they are reported beside
    // them.
    const std::string open =
        timing.unfinished ? "; " + std::to_string(timing.unfinished) + " more left open as a recording ended"
                          : "";
    std::printf(
        "recordings: %zu, strikes seen %d, tapped %d, missed %d (%.1f %%; %d of them as the play field "
        "closed%s)\n",
        files.size(), timing.strikes, timing.tapped, timing.strikes - timing.tapped,
        100.0 * (timing.strikes - timing.tapped) / std::max(1, timing.strikes), timing.cut, open.c_str());
    std::printf("reaction from the wind-up's start: mean %.0f ms, spread %.0f ms (whole frames taken out)\n",
                bot.reactionMs, bot.jitterMs);
    std::printf("extra taps between strikes: %d (%.2f per strike; the bot makes none)\n", timing.extraTaps,
                double(timing.extraTaps) / std::max(1, timing.strikes));
    std::printf("plays like: --bot %s\n", botOptionsText(bot).c_str());
    std::printf("scores of the recordings: %s\n", percentiles(timing.scores).c_str());
    std::string error;
    const auto played = simulateRounds(exe, bot, rounds, seed, false, 30, "", error);
    // An empty result is the failure signal, with the reason in `error`.
    if (played.empty()) {
        std::fprintf(stderr, "tamago sim: %s\n", error.c_str());
        return 1;
    }
    std::vector<int> scores;
    for (const auto& r : played) scores.push_back(r.score);
    std::printf("scores of the bot so set:  %s, seed %llu\n", percentiles(scores).c_str(),
                static_cast<unsigned long long>(seed));
    return 0;
}

}  // namespace tamago
