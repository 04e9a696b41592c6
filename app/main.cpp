// The `tamago` program: reads the command line, asks for the backend (platform/backend/Backend.h),
// registers the kinds and runs the first scene. Its entry points are app/Entry.cpp (the desktop's, with
// the subcommands) and app/PageEntry.cpp; a test runs the same on the dummy backend.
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
#include "app/InputRecorder.h"
#include "app/Kinds.h"
#include "app/Options.h"
#include "app/PageReport.h"
#include "app/Program.h"
#include "app/RoundBot.h"
#include "app/SceneDump.h"
#include "app/SessionReport.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessPlatform.h"
#include "engine/Prefs.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSystem.h"
#include "engine/fx/Fx.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Ui.h"
#include "game/progress/GameDataManager.h"
#include "game/progress/SaveNoticeScript.h"
#include "game/shell/MusicTrace.h"
#include "lib/core/QabCrypto.h"
#include "platform/ads/SimulatedAdsNetwork.h"
#include "platform/backend/Backend.h"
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
    tellStartFailure(message);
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

// The recorder of a session: always in a window (its reports need it: a desktop window's folder, a
// page's download), otherwise only for --record.
std::unique_ptr<InputRecorder> startRecorder(const AppOptions& opt, const std::vector<std::string>& args,
                                             const EngineConfig& config, const Backend& backend,
                                             const Platform& platform, double adsDelay,
                                             const std::string& scene, std::string& error) {
    if (backend.reports() == Reports::None && opt.recordFile.empty()) return nullptr;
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

// A session's crash and bug reports: the recording, the last of the trace and the log.
std::unique_ptr<SessionReporter> startReporter(const EngineConfig& config, const InputRecorder* recorder,
                                               Engine& engine, Backend& backend, AppPlatform& platform) {
    if (!recorder || backend.reports() != Reports::Folder) return nullptr;
    auto reporter = std::make_unique<SessionReporter>(config.dataDir, *recorder);
    reporter->install();
    SessionReporter* r = reporter.get();
    engine.trace().setSink([r](const std::string& line) { r->traceLine(line); });
    platform.everyFrame = [r, b = &backend] { r->poll(b->reportRequested()); };
    return reporter;
}

// The surface's storage changed hands (another instance took the data, or gave it back): the settings
// and the save are read again from what the other stored before this one writes, or this one stops
// writing.
void storageHandedOver(Engine& engine, bool held) {
    GameDataManager* progress = GameDataManager::Instance(engine);
    if (held) {
        engine.prefs() = Prefs(engine.prefs().file());
        if (progress) progress->retakeDataFolder();
    } else if (progress) {
        progress->releaseDataFolder("another tamago tab took the progress over");
    }
}

// The save file the player chose for an import, from the backend's save transfer.
void uploadChosen(Engine& engine, std::span<const uint8_t> bytes, const std::string& from,
                  const std::string& unreadable) {
    if (unreadable.empty())
        GameDataManager::importOffered(engine, bytes, from);
    else
        GameDataManager::importUnreadable(engine, unreadable);
}

// Everything the session makes from the backend on, held together: a page's run never returns, and its
// frames use all of it for the page's life, so none of it may live on runTamago's stack. Torn down in
// the reverse order of its members.
struct Session {
    EngineConfig config;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<AudioDevice> sound;
    std::unique_ptr<AppPlatform> platform;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<SimulatedAdsNetwork> ads;
    std::unique_ptr<ShareTarget> share;
    std::unique_ptr<SaveTransfer> saveTransfer;
    UiHandle ui;
    GuiHandle gui;
    std::unique_ptr<AudioSystem> audio;
    std::unique_ptr<AnimationRuntime> animation;
    std::unique_ptr<FxRuntime> fx;
    std::unique_ptr<SceneDumper> dumper;
    std::unique_ptr<RoundBot> bot;
    std::unique_ptr<InputRecorder> recorder;
    std::unique_ptr<SessionReporter> reporter;
    std::unique_ptr<PageReporter> pageReport;
    MusicTrace musicTrace;
};

}  // namespace

namespace tamago {

int runTamago(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);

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

    auto held = std::make_unique<Session>();
    Session& s = *held;
    EngineConfig& config = s.config;
    config.resourceRoot = opt.resources.empty() ? Resources::findRoot(exe) : fs::path(opt.resources);
    const auto dataDir = chooseDataFolder(opt.dataDir, env, error);
    if (!dataDir) return fail(error);
    config.dataDir = *dataDir;
    if (auto bad = refuseOutputsInDataFolder(opt, config.dataDir); !bad.empty()) return fail(bad);
    config.language = opt.language ? *opt.language : detectSystemLanguage(env);
    // A session without a seed gets one, so that its recording replays exactly.
    config.seed = opt.seed ? *opt.seed : std::random_device{}() * 0x100000000ull + std::random_device{}();
    config.seeded = true;
    prepareBackendMemory();
    SaveNoticeScript::folderBusyToldByPage = prepareBackendStorage(storageHandedOver);
    if (auto bad = prepareDataFolder(config.dataDir); !bad.empty()) return fail(bad, kDataFolderExitCode);
    if (auto bad = checkSettings(Resources(config.resourceRoot)); !bad.empty()) return fail(bad, 1);
    if (auto note = restoreStartData(script, config.dataDir); !note.empty())
        std::fprintf(stderr, "tamago: %s\n", note.c_str());

    if (!opt.headless && !canOpenWindow(env))
        return fail(
            "no display found; run it without a window with --headless (for example: tamago --headless "
            "--frames 600).");
    BackendRequest request;
    request.headless = opt.headless;
    request.width = opt.width;
    request.height = opt.height;
    request.safeArea = opt.safeArea;
    request.script = std::move(script);
    request.env = env;
    if (!(s.backend = createBackend(std::move(request), error))) return fail(error, 1);
    Backend& backend = *s.backend;

    // --audio-out records the mixer in step with the frames instead of playing it.
    if (!(s.sound = backend.openAudio(opt.audioOut, error))) return fail(error, 1);
    s.platform = std::make_unique<AppPlatform>(backend);
    AppPlatform& platform = *s.platform;
    platform.watchQuitSignals = !opt.headless;
    if (opt.deviceSafeArea) platform.setDevice(deviceW, deviceH, *opt.deviceSafeArea);
    s.engine = std::make_unique<Engine>(config, &platform);
    Engine& engine = *s.engine;
    registerAllKinds(engine.registry());
    backend.install(engine, {opt.outDir, opt.screenshotEvery, opt.screenshotAt, opt.drawListAt});
    // Installed before the UI, so a full-screen ad takes the pointer before the UI sees it.
    // Headless runs load ads at once, so runs stay short and reproducible.
    SimulatedAdsConfig adsConfig;
    adsConfig.fill = opt.ads == "nofill" ? SimulatedAdsConfig::Fill::NoFill
                     : opt.ads == "fail" ? SimulatedAdsConfig::Fill::Fail
                                         : SimulatedAdsConfig::Fill::Fill;
    adsConfig.loadDelay = opt.adsDelay ? *opt.adsDelay : (opt.headless ? 0.0 : 1.0);
    s.ads = std::make_unique<SimulatedAdsNetwork>(engine, adsConfig);
    s.ads->postAppEvent = [p = &platform](AppEvent e) { p->post(e); };
    s.share = backend.createShareTarget(engine);
    engine.setService<ShareTarget>(s.share.get());
    if ((s.saveTransfer = backend.createSaveTransfer(engine, uploadChosen)))
        engine.setService<SaveTransfer>(s.saveTransfer.get());
    s.ui = installUi(engine, backend.createFontService(engine.resources().root() / "fonts"));
    s.gui = installGui(engine);
    s.audio = installAudio(engine, s.sound.get());
    s.animation = installAnimation(engine);
    s.fx = installFx(engine);
    if (!opt.traceFile.empty() && !engine.trace().open(opt.traceFile))
        return fail("cannot write the trace file " + opt.traceFile);
    s.dumper =
        std::make_unique<SceneDumper>(opt.outDir, std::set<uint64_t>(opt.dumpAt.begin(), opt.dumpAt.end()));
    if (!opt.dumpAt.empty()) engine.addSystem(s.dumper.get());
    if (opt.bot) {
        std::string botError;
        s.bot = std::make_unique<RoundBot>(engine, *parseBotOptions(*opt.bot, botError), s.ads.get(),
                                           config.seed);
        platform.extraInput = [bot = s.bot.get()](std::vector<InputEvent>& in) { bot->poll(in); };
    }
    StoryDemo::watchScripts = opt.watch;
    const std::string scene = firstScene(opt, engine.resources());
    error.clear();
    s.recorder = startRecorder(opt, args, config, backend, platform, adsConfig.loadDelay, scene, error);
    if (!s.recorder && !error.empty()) return fail(error);
    platform.recorder = s.recorder.get();
    s.reporter = startReporter(config, s.recorder.get(), engine, backend, platform);
    s.pageReport = startPageReport(s.recorder.get(), engine, backend, platform);
    if (engine.trace().enabled()) engine.addSystem(&s.musicTrace);
    if (auto err = engine.loadSceneNow(scene); !err.empty()) return fail(err, 1);
    backend.tellLanguage(GameDataManager::languageIndexFor(engine.language()));
    // From here the session is held by no destructor on this stack: a page's run leaves by an unwind
    // that would run them before its first frame.
    held.release();
    const uint64_t frames = opt.frames;
    backend.run(engine, frames);
    const std::unique_ptr<Session> ending(&s);
    if (s.recorder) s.recorder->finish();
    if (auto bad = backend.finishAudio(*s.sound); !bad.empty()) return fail(bad, 1);
    // A run ended by a quit signal (SIGTERM, Ctrl-C, SIGHUP, SIGQUIT) answers as a process killed by it
    // would (143, 130, 129, 131).
    if (HeadlessPlatform::quitSignal() != 0) return 128 + HeadlessPlatform::quitSignal();
    // Each failed screenshot (and a trace that could not be written) was reported as it happened; a
    // run that could not leave them failed.
    return backend.screenshotFailures() > 0 || engine.trace().writeFailed() ? 1 : 0;
}

}  // namespace tamago
