// The command line of the `tamago` program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/System.h"

namespace tamago {

struct AppOptions {
    std::string scene;  // empty: the title screen (see firstScene in main.cpp)
    bool headless = false;
    bool watch = false;   // the story scene reloads its script when the source is saved
    uint64_t frames = 0;  // 0: until quit
    std::string inputFile;
    std::string traceFile;
    std::string audioOut;    // headless: the mixed sound, one frame's samples per frame, as a WAV
    std::string recordFile;  // --record: the session's input as a replayable input script
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::string resources;
    std::optional<SystemLanguage> language;
    int width = 540, height = 960;
    bool sizeGiven = false;
    std::optional<RectF> safeArea;  // pixels from the top-left, as given on the command line
    // Screenshots of headless runs.
    int screenshotEvery = 0;
    std::vector<uint64_t> screenshotAt;
    std::string outDir;
    bool help = false;
    // The simulated ad network: its outcome and load delay (none: instant headless, 1 s in a window).
    std::string ads = "fill";
    std::optional<double> adsDelay;
    // Device shape by name (sets the size and the safe area); "list" prints the table.
    std::string device;
    std::optional<RectF> deviceSafeArea;  // from the lower-left (as the engine counts), set by --device
    // Scene dumps at the end of these frames (needs --out).
    std::vector<uint64_t> dumpAt;
    // Draw lists of these frames (headless, needs --out).
    std::vector<uint64_t> drawListAt;
    // The round bot's keys (--bot KEY=VALUE,...); checked by parseBotOptions.
    std::optional<std::string> bot;
};

// A named device shape: screen size and safe area (pixels, origin at the lower-left corner).
struct DeviceShape {
    const char* name;
    const char* description;
    int width, height;
    RectF safeArea;
};
const std::vector<DeviceShape>& deviceShapes();
std::string deviceListText();

// Parses argv[1..]; on failure answers none and sets `error` to one clear sentence.
std::optional<AppOptions> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usageText();

// The options that name a file or a folder the program writes into, each checked by
// refuseOutputsInDataFolder; a new one is one line in outputPathOptions() (Options.cpp).
struct OutputPathOption {
    const char* name;
    std::string AppOptions::*value;
};
const std::vector<OutputPathOption>& outputPathOptions();
// "" unless an output option names the data folder or anything in it (the save, the settings, their
// copies), which writing would destroy: then one line naming the option.
std::string refuseOutputsInDataFolder(const AppOptions& options, const std::filesystem::path& dataDir);

// Whether `path` is `folder` or lies inside it, links and "."/".." resolved as far as they exist.
bool liesInFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// The data folder of a run: `given` (--data-dir) or the default one; none, with `error` set, when
// neither HOME nor XDG_DATA_HOME names one.
std::optional<std::filesystem::path> chooseDataFolder(const std::string& given, const EnvLookup& env,
                                                      std::string& error);

// Creates the data folder when missing. "" when it is a usable folder, otherwise one line:
// "cannot use the data folder DIR: <why>". The game and `tamago save` both exit with 1 on it.
std::string prepareDataFolder(const std::filesystem::path& dir);
inline constexpr int kDataFolderExitCode = 1;

}  // namespace tamago
