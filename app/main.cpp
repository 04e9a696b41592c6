// The `tamago` program: reads the command line, picks the backend, registers the kinds and runs the
// first scene.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppPlatform.h"
#include "app/Host.h"
#include "app/InputRecorder.h"
#include "app/Kinds.h"
#include "app/Options.h"
#include "app/RoundBot.h"
#include "app/SaveCommand.h"
#include "app/SceneDump.h"
#include "app/SessionReport.h"
#include "app/SimCommand.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessPlatform.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSystem.h"
#include "engine/fx/Fx.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Font.h"
#include "engine/ui/Ui.h"
#include "game/shell/MusicTrace.h"
#include "lib/core/QabCrypto.h"
#include "platform/ads/SimulatedAdsNetwork.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlFont.h"
#include "platform/sdl/SdlWindowPlatform.h"
#include "samples/story/StoryDemo.h"
#include "samples/story/StoryWatch.h"
#if TAMAGO_STORY_WATCH
#include "samples/story/watch/StoryAssembler.h"
#endif

namespace fs = std::filesystem;
using namespace tamago;

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer build: the system's D-Bus library keeps about 1 KB per window open for the process's
// life, by design; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace {

const char* env(const char* name) {
    return std::getenv(name);
}

int fail(const std::string& message, int code = 2) {
    std::fprintf(stderr, "tamago: %s\n", printableLine(message).c_str());
    host::tellStartFailure(message);
    return code;
}

// The build settings must be readable before anything starts; their values are never printed.
std::string checkSettings(const Resources& res) {
    auto text = res.readText("settings/build.json");
    if (!text) return "the build settings file settings/build.json is missing from " + res.root().string();
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) return "the build settings file settings/build.json is not valid JSON";
    if (!doc.is_object()) return "the build settings file settings/build.json is not a JSON object {...}";
    // The save keys are read on the first load; a fault in them is said here, before anything starts.
    try {
        parseSaveKeySettings(text);
    } catch (const QabSettingsError& e) {
        return e.what();
    }
    return {};
}

// The title screen starts the game; a build that does not carry it yet opens the engine demo.
std::string firstScene(const AppOptions& opt, const Resources& res) {
    if (!opt.scene.empty()) return opt.scene;
    return res.locate("scenes/game_title.json") ? "game_title" : "engine_demo";
}

// An input script (or a recording) for --input; a recording's own settings go in front of the command
// line's, so that a plain `--headless --input FILE` replays it as it was played.
bool loadInputScript(std::optional<AppOptions>& opt, const std::vector<std::string>& args,
                     InputScript& script, std::string& error) {
    if (opt->inputFile.empty()) return true;
    FileReadError readError;
    auto text = readFileBytes(opt->inputFile, kMaxInputScriptBytes, &readError);
    if (!text) {
        error = "cannot read the input script " + describeReadError(opt->inputFile, readError);
        return false;
    }
    if (!InputScript::parse(std::string(text->begin(), text->end()), script, error)) {
        error = opt->inputFile + ": " + error;
        return false;
    }
    const std::string file = opt->inputFile;
    const auto withHeader = withRecordedOptions(script, args, error);
    if (!withHeader) {
        error = file + ": " + error;
        return false;
    }
    if (withHeader->size() == args.size()) return true;
    opt = parseOptions(*withHeader, error);
    if (!opt) error = "the recorded options of " + file + " with the command line's: " + error;
    return bool(opt);
}

// The recorder of a session: always in a desktop window (its reports need it), otherwise only for
// --record.
std::unique_ptr<InputRecorder> startRecorder(const AppOptions& opt, const std::vector<std::string>& args,
                                             const EngineConfig& config, const Platform& platform,
                                             double adsDelay, const std::string& scene, std::string& error) {
    const bool keepsReports = host::kKeepsReports && !opt.headless;
    if (!keepsReports && opt.recordFile.empty()) return nullptr;
    RecordedSettings s;
    s.seed = config.seed;
    s.width = platform.screenWidth();
    s.height = platform.screenHeight();
    s.safeArea = platform.safeArea();
    s.language = config.language;
    s.ads = opt.ads;
    s.adsDelay = adsDelay;
    s.scene = scene;
    const std::string screen =
        std::to_string(s.width) + "x" + std::to_string(s.height) + " pixels" +
        (opt.headless ? " headless"
                      : " in a window of " + std::to_string(opt.width) + "x" + std::to_string(opt.height));
    auto recorder = std::make_unique<InputRecorder>(
        recordingHeader(s, args, opt.device, screen, startDataHeader(config.dataDir)));
    if (!opt.recordFile.empty() && !recorder->openFile(opt.recordFile)) {
        error = "cannot write the recording " + opt.recordFile;
        return nullptr;
    }
    return recorder;
}

// Tests only: TAMAGO_TEST_SDL_EVENTS names an input script whose events a window pushes into SDL's own
// queue at their frames (its "at N key f12" lines press F12), so a windowed session runs unattended.
std::string feedTestEvents(Backend& backend) {
    const char* file = env("TAMAGO_TEST_SDL_EVENTS");
    auto* window = dynamic_cast<SdlWindowPlatform*>(&backend.platform());
    if (!file || !*file || !window) return {};
    auto bytes = readFileBytes(file, kMaxInputScriptBytes);
    if (!bytes) return std::string("cannot read TAMAGO_TEST_SDL_EVENTS ") + file;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::string line, rest;
    std::vector<uint64_t> f12;
    while (std::getline(in, line)) {
        unsigned long long frame = 0;
        char key[8] = {};
        if (std::sscanf(line.c_str(), "at %llu key %7s", &frame, key) == 2 && std::string(key) == "f12")
            f12.push_back(frame);
        else
            rest += line + "\n";
    }
    InputScript script;
    std::string error;
    if (!InputScript::parse(rest, script, error)) return std::string(file) + ": " + error;
    window->pushTestEvents(std::move(script), std::move(f12));
    return {};
}

// A window's crash and bug reports: the recording, the last of the trace and the log.
std::unique_ptr<SessionReporter> startReporter(const AppOptions& opt, const EngineConfig& config,
                                               const InputRecorder* recorder, Engine& engine,
                                               Backend& backend, AppPlatform& platform) {
    if (opt.headless || !recorder || !host::kKeepsReports) return nullptr;
    auto reporter = std::make_unique<SessionReporter>(config.dataDir, *recorder);
    reporter->install();
    SessionReporter* r = reporter.get();
    engine.trace().setSink([r](const std::string& line) { r->traceLine(line); });
    auto* window = dynamic_cast<SdlWindowPlatform*>(&backend.platform());
    platform.everyFrame = [r, window] { r->poll(window && window->takeReportRequest()); };
    if (window)
        window->statsNote = [&engine, window] {
            const TextCache* texts = engine.service<TextCache>();
            char note[160];
            std::snprintf(note, sizeof note,
                          "pictureMB %.1f pictures %zu strings %zu stringMB %.1f prescaledKept %zu",
                          double(engine.graphics().decodedPictureBytes()) / 1048576.0,
                          engine.graphics().decodedPictures(), texts ? texts->size() : 0,
                          texts ? double(texts->pixels()) * 4 / 1048576.0 : 0.0, window->prescaledKept());
            return std::string(note);
        };
    return reporter;
}

// A window's shares also go into its trace, as a headless run's do, so that the replay of its
// recording traces the same lines.
class TracedShareTarget : public ShareTarget {
  public:
    explicit TracedShareTarget(ShareTarget& inner) : inner_(inner) {}
    void share(Engine& engine, const ShareItem& item) override {
        TraceShareTarget().share(engine, item);
        inner_.share(engine, item);
    }

  private:
    ShareTarget& inner_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (argc > 1 && std::string(argv[1]) == "save") return runSaveCommand(argc - 2, argv + 2, exe);
    if (argc > 1 && std::string(argv[1]) == "sim") return runSimCommand(argc - 2, argv + 2, exe);
    if (argc > 1 && std::string(argv[1]) == "report")
        return runReportCommand(std::vector<std::string>(args.begin() + 1, args.end()));

    std::string error;
    auto options = parseOptions(args, error);
    if (!options) return fail(error);
    if (options->help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    InputScript script;
    if (!loadInputScript(options, args, script, error)) return fail(error);
    AppOptions& opt = *options;
#if TAMAGO_STORY_WATCH
    installStoryAssembler();
#endif
    if (opt.watch && !StoryWatch::assembler)
        return fail("--watch needs a development build: this one carries no script assembler");
    if (opt.device == "list") {
        std::fputs(deviceListText().c_str(), stdout);
        return 0;
    }
    // A window for a device shape keeps its proportions at a size that fits a desktop screen.
    const int deviceW = opt.width, deviceH = opt.height;
    if (!opt.headless && opt.deviceSafeArea && opt.height > 960) {
        opt.width = std::max(64, int(std::lround(opt.width * 960.0 / opt.height)));
        opt.height = 960;
    }

    EngineConfig config;
    config.resourceRoot = opt.resources.empty() ? Resources::findRoot(exe) : fs::path(opt.resources);
    const auto dataDir = chooseDataFolder(opt.dataDir, env, error);
    if (!dataDir) return fail(error);
    config.dataDir = *dataDir;
    if (auto bad = refuseOutputsInDataFolder(opt, config.dataDir); !bad.empty()) return fail(bad);
    config.language = opt.language ? *opt.language : detectSystemLanguage(env);
    // A session without a seed gets one, so that its recording replays exactly.
    config.seed = opt.seed ? *opt.seed : std::random_device{}() * 0x100000000ull + std::random_device{}();
    config.seeded = true;
    host::prepareMemory();
    host::prepareStorage();
    if (auto bad = prepareDataFolder(config.dataDir); !bad.empty()) return fail(bad, kDataFolderExitCode);
    if (auto bad = checkSettings(Resources(config.resourceRoot)); !bad.empty()) return fail(bad, 1);
    if (auto note = restoreStartData(script, config.dataDir); !note.empty())
        std::fprintf(stderr, "tamago: %s\n", note.c_str());

    std::unique_ptr<Backend> backend;
    if (opt.headless) {
        HeadlessPlatform::catchQuitSignals();
        auto headless = std::make_unique<HeadlessPlatform>(opt.width, opt.height);
        if (opt.safeArea) {
            const RectF s = *opt.safeArea;  // given from the top-left; the engine counts from the bottom
            headless->setSafeArea({s.x, float(opt.height) - s.y - s.h, s.w, s.h});
        }
        headless->setScript(std::move(script));
        backend = createHeadlessBackend(std::move(headless), error);
    } else {
        if (!host::hasDisplay(env))
            return fail(
                "no display found; run it without a window with --headless (for example: tamago --headless "
                "--frames 600).");
        HeadlessPlatform::catchQuitSignals(false);
        backend = createWindowBackend(opt.width, opt.height, error);
    }
    if (!backend) return fail(error, 1);
    if (auto bad = feedTestEvents(*backend); !bad.empty()) return fail(bad);

    // Sound in window and headless runs alike when a device opens; silent on the null device otherwise.
    // --audio-out records the same mixer in step with the frames instead of playing it.
    std::unique_ptr<AudioDevice> sound;
    if (opt.audioOut.empty()) {
        sound = openSdlAudio();
    } else if (!(sound = openSdlAudioRecording(opt.audioOut, error))) {
        return fail(error, 1);
    }
    AppPlatform platform(backend->platform());
    platform.watchQuitSignals = !opt.headless;
    if (opt.deviceSafeArea) platform.setDevice(deviceW, deviceH, *opt.deviceSafeArea);
    Engine engine(config, &platform);
    registerAllKinds(engine.registry());
    backend->install(engine, {opt.outDir, opt.screenshotEvery, opt.screenshotAt, opt.drawListAt});
    // Installed before the UI, so a full-screen ad takes the pointer before the UI sees it.
    // Headless runs load ads at once, so runs stay short and reproducible.
    SimulatedAdsConfig adsConfig;
    adsConfig.fill = opt.ads == "nofill" ? SimulatedAdsConfig::Fill::NoFill
                     : opt.ads == "fail" ? SimulatedAdsConfig::Fill::Fail
                                         : SimulatedAdsConfig::Fill::Fill;
    adsConfig.loadDelay = opt.adsDelay ? *opt.adsDelay : (opt.headless ? 0.0 : 1.0);
    SimulatedAdsNetwork ads(engine, adsConfig);
    ads.postAppEvent = [&platform](AppEvent e) { platform.post(e); };
    // Shares go into the trace headless; a window's go where the host sends them, and into its trace too.
    TraceShareTarget traceShare;
    std::unique_ptr<ShareTarget> windowShare;
    std::unique_ptr<TracedShareTarget> tracedShare;
    if (opt.headless) {
        engine.setService<ShareTarget>(&traceShare);
    } else {
        windowShare = host::createWindowShare(engine);
        tracedShare = std::make_unique<TracedShareTarget>(*windowShare);
        engine.setService<ShareTarget>(tracedShare.get());
    }
    const auto saveTransfer = host::createSaveTransfer(engine);
    if (saveTransfer) engine.setService<SaveTransfer>(saveTransfer.get());
    const UiHandle ui = installUi(engine, createSdlFontService(engine.resources().root() / "fonts"));
    const GuiHandle gui = installGui(engine);
    const auto audio = installAudio(engine, sound.get());
    const auto animation = installAnimation(engine);
    const auto fx = installFx(engine);
    if (!opt.traceFile.empty() && !engine.trace().open(opt.traceFile))
        return fail("cannot write the trace file " + opt.traceFile);
    SceneDumper dumper(opt.outDir, std::set<uint64_t>(opt.dumpAt.begin(), opt.dumpAt.end()));
    if (!opt.dumpAt.empty()) engine.addSystem(&dumper);
    std::unique_ptr<RoundBot> bot;
    if (opt.bot) {
        std::string botError;
        bot = std::make_unique<RoundBot>(engine, *parseBotOptions(*opt.bot, botError), &ads, config.seed);
        platform.extraInput = [&bot](std::vector<InputEvent>& in) { bot->poll(in); };
    }
    StoryDemo::watchScripts = opt.watch;
    const std::string scene = firstScene(opt, engine.resources());
    error.clear();
    const auto recorder = startRecorder(opt, args, config, platform, adsConfig.loadDelay, scene, error);
    if (!recorder && !error.empty()) return fail(error);
    platform.recorder = recorder.get();
    const auto reporter = startReporter(opt, config, recorder.get(), engine, *backend, platform);
    MusicTrace musicTrace;
    if (engine.trace().enabled()) engine.addSystem(&musicTrace);
    if (auto err = engine.loadSceneNow(scene); !err.empty()) return fail(err, 1);
    host::run(engine, opt.frames);
    if (recorder) recorder->finish();
    if (auto bad = finishSdlAudioRecording(*sound); !bad.empty()) return fail(bad, 1);
    // A run ended by a quit signal (SIGTERM, Ctrl-C, SIGHUP, SIGQUIT) answers as a process killed by it
    // would (143, 130, 129, 131).
    if (HeadlessPlatform::quitSignal() != 0) return 128 + HeadlessPlatform::quitSignal();
    // Each failed screenshot (and a trace that could not be written) was reported as it happened; a
    // run that could not leave them failed.
    return backend->screenshotFailures() > 0 || engine.trace().writeFailed() ? 1 : 0;
}
