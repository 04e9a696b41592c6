// The `tamago` program: reads the command line, picks the backend, registers the kinds and runs the
// first scene.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Kinds.h"
#include "app/Options.h"
#include "app/SaveCommand.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/HeadlessPlatform.h"
#include "platform/engine/anim/Animation.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/fx/Fx.h"
#include "platform/engine/gui/GuiPass.h"
#include "platform/engine/ui/Ui.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlFont.h"

namespace fs = std::filesystem;
using namespace tamago;

namespace {

const char* env(const char* name) {
    return std::getenv(name);
}

int fail(const std::string& message, int code = 2) {
    std::fprintf(stderr, "tamago: %s\n", message.c_str());
    return code;
}

bool hasDisplay() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* s = env(v); s && *s) return true;
    return false;
}

// The build settings must be readable before anything starts; their values are never printed.
std::string checkSettings(const Resources& res) {
    auto text = res.readText("settings/build.json");
    if (!text) return "the build settings file settings/build.json is missing from " + res.root().string();
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) return "the build settings file settings/build.json is not valid JSON";
    return {};
}

// The title screen starts the game; a build that does not carry it yet opens the engine demo.
std::string firstScene(const AppOptions& opt, const Resources& res) {
    if (!opt.scene.empty()) return opt.scene;
    return res.locate("scenes/game_title.json") ? "game_title" : "engine_demo";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (argc > 1 && std::string(argv[1]) == "save") return runSaveCommand(argc - 2, argv + 2, exe);

    std::string error;
    auto options = parseOptions(args, error);
    if (!options) return fail(error);
    if (options->help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    AppOptions& opt = *options;

    EngineConfig config;
    config.resourceRoot = opt.resources.empty() ? Resources::findRoot(exe) : fs::path(opt.resources);
    config.dataDir = opt.dataDir.empty() ? defaultDataDir(env) : fs::path(opt.dataDir);
    config.language = opt.language ? *opt.language : detectSystemLanguage(env);
    if (opt.seed) {
        config.seed = *opt.seed;
        config.seeded = true;
    }
    fs::create_directories(config.dataDir, ec);
    if (!fs::is_directory(config.dataDir))
        return fail("cannot use the data folder " + config.dataDir.string());
    if (auto bad = checkSettings(Resources(config.resourceRoot)); !bad.empty()) return fail(bad, 1);

    std::unique_ptr<Backend> backend;
    if (opt.headless) {
        auto headless = std::make_unique<HeadlessPlatform>(opt.width, opt.height);
        if (opt.safeArea) {
            const RectF s = *opt.safeArea;  // given from the top-left; the engine counts from the bottom
            headless->setSafeArea({s.x, float(opt.height) - s.y - s.h, s.w, s.h});
        }
        if (!opt.inputFile.empty()) {
            auto text = readFileBytes(opt.inputFile);
            if (!text) return fail("cannot read the input script " + opt.inputFile);
            InputScript script;
            if (!InputScript::parse(std::string(text->begin(), text->end()), script, error))
                return fail(opt.inputFile + ": " + error);
            headless->setScript(std::move(script));
        }
        backend = createHeadlessBackend(std::move(headless), error);
    } else {
        if (!hasDisplay())
            return fail(
                "no display found; run it without a window with --headless (for example: tamago --headless "
                "--frames 600).");
        backend = createWindowBackend(opt.width, opt.height, error);
    }
    if (!backend) return fail(error, 1);

    // Sound in window and headless runs alike when a device opens; silent on the null device otherwise.
    const std::unique_ptr<AudioDevice> sound = openSdlAudio();
    Engine engine(config, &backend->platform());
    registerAllKinds(engine.registry());
    backend->install(engine, {opt.outDir, opt.screenshotEvery, opt.screenshotAt});
    // Each engine area installs itself; the UI before the immediate-mode list that shares its texts.
    const UiHandle ui = installUi(engine, createSdlFontService());
    const GuiHandle gui = installGui(engine);
    const auto audio = installAudio(engine, sound.get());
    const auto animation = installAnimation(engine);
    const auto fx = installFx(engine);
    if (!opt.traceFile.empty() && !engine.trace().open(opt.traceFile))
        return fail("cannot write the trace file " + opt.traceFile);
    if (auto err = engine.loadSceneNow(firstScene(opt, engine.resources())); !err.empty())
        return fail(err, 1);
    engine.run(opt.frames);
    return 0;
}
