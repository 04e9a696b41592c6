// `tamago save`: shows or sets the best score and the unlocked dishes. It starts a bare engine with the
// manager's two progress components, so the file is read, created and written exactly as in the game.
#include "app/SaveCommand.h"

#include "app/CommandLine.h"
#include "app/Options.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "game/progress/EggDishFlags.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/GameManager.h"

namespace fs = std::filesystem;

namespace tamago {

namespace {

// Parses the words after "save" into a SaveArgs, settles the data folder and resource root, then
// runs a bare engine for one frame so the progress store loads the file itself. After that frame
// the store is changed, imported into or exported, and the resulting progress is printed. The
// checks on arguments, paths and folder come before the engine because its first frame may already
// create the save file. The best score and the notice and read-only switches are static members of
// the store, so they are set around the engine's life and not passed to it. A bad command line
// answers 2, most file trouble 1, and an unusable data folder its own code.
std::string saveUsage() {
    return "usage: tamago save show [options]\n" + optionsHelp(kSaveShow) +
           "       tamago save set [options]\n" + optionsHelp(kSaveSet) +
           "       tamago save export FILE [options]\n" + optionsHelp(kSaveExport) +
           "       tamago save import FILE [options]\n" + optionsHelp(kSaveImport) +
           "  show changes nothing on disk. A damaged save file is copied aside (savedataa.sav.damaged) "
           "before\n"
           "  anything is written.\n"
           "  export writes the progress as a save file (8192 bytes) to FILE, outside the data folder; "
           "import\n"
           "  takes such a file (from this game on any device) as the progress, and keeps the save it "
           "replaces\n"
           "  as savedataa.sav.previous. A file that is not a whole save of this game is refused.\n";
}

// At most one of set, exportTo and importFrom is filled, and with none of them the command is
// show. Empty strings mean "not given", which is why parseArgs refuses an empty FILE and an empty
// --data-dir. best is optional because 0 is a valid score to set.
struct SaveArgs {
    bool set = false;
    std::string exportTo, importFrom;
    std::string dataDir;
    std::string resources;
    std::optional<int> best;
    std::set<int> unlock;
    std::set<int> lock;
};

// Takes a whole decimal number within lo and hi, both included. from_chars skips no spaces and
// accepts no plus sign, and it reports empty or overflowing text through ec. The test on end
// refuses leftovers: "12x" stops at the x, so it gives none and not 12.
std::optional<int> parseInt(std::string_view text, int lo, int hi) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
        return std::nullopt;
    return value;
}

// Adds the dishes of a comma list to out without clearing it first. A repeated number is harmless
// in a set, but an empty item is not a number, so "1,,2", "1," and "" all fail. On failure out may
// already hold the items before the bad one; parseArgs then drops the whole result.
bool parseDishList(std::string_view text, std::set<int>& out, std::string& error) {
    size_t from = 0;
    while (true) {
        const size_t comma = text.find(',', from);
        const std::string_view item =
            text.substr(from, comma == std::string_view::npos ? text.npos : comma - from);
        auto dish = parseInt(item, 0, kEggDishCount - 1);
        if (!dish) {
            error = "\"" + std::string(item) + "\" is not a dish number (0-" +
                    std::to_string(kEggDishCount - 1) + ")";
            return false;
        }
        out.insert(*dish);
        // The last item is the one with no comma after it. For "3,7" the first turn finds the
        // comma at 1, takes "3" and moves from to 2; the second finds no comma, takes "7" and ends
        // here.
        if (comma == std::string_view::npos) return true;
        from = comma + 1;
    }
}

// Turns the words into a checked SaveArgs, or gives none with the reason in error. The verb comes
// first, then the FILE for export and import, then the options; first is the index where the
// options begin, 1 or 2.
std::optional<SaveArgs> parseArgs(int argc, char** argv, std::string& error) {
    if (argc < 1) {
        error = "say what to do: show or set";
        return std::nullopt;
    }
    SaveArgs args;
    const std::string_view verb = argv[0];
    int first = 1;
    if (verb == "set")
        args.set = true;
    else if (verb == "export" || verb == "import") {
        // A word starting with "--" is taken for an option and not for a FILE, so "save export
        // --data-dir x" reports the missing name and does not write to a file called "--data-dir".
        if (argc < 2 || std::string_view(argv[1]).starts_with("--") || !*argv[1]) {
            error = "save " + std::string(verb) + " needs a FILE";
            return std::nullopt;
        }
        (verb == "export" ? args.exportTo : args.importFrom) = argv[1];
        first = 2;
    } else if (verb != "show") {
        error = "unknown action \"" + std::string(verb) + "\" (expected show, set, export or import)";
        return std::nullopt;
    }
    // The verb decides which options are accepted. It is recognised here by which field was filled
    // above, so FILE must be known to be non-empty by now.
    const auto given = readCommandLine(std::vector<std::string>(argv + first, argv + argc),
                                       args.set                   ? kSaveSet
                                       : !args.exportTo.empty()   ? kSaveExport
                                       : !args.importFrom.empty() ? kSaveImport
                                                                  : kSaveShow,
                                       " for save " + std::string(verb), error);
    if (!given) return std::nullopt;
    for (const GivenOption& option : *given) {
        const std::string_view opt = option.name;
        const std::string_view value = option.value;
        // The last branch of this chain treats whatever option is left as a dish list, with
        // --unlock filling one set and any other name filling lock. An option newly added to one
        // of the save tables needs its own branch ahead of it.
        if (opt == "--data-dir") {
            args.dataDir = value;
            if (value.empty()) {
                error = "--data-dir expects a folder, not an empty name";
                return std::nullopt;
            }
        } else if (opt == "--resources")
            args.resources = value;
        else if (opt == "--best") {
            // A refused number leaves best empty, which would look like "not given" later, so it
            // is turned into an error at once.
            args.best = parseInt(value, 0, GameDataManager::DEF_SCORE_MAX);
            if (!args.best) {
                error = "--best takes a score from 0 to " + std::to_string(GameDataManager::DEF_SCORE_MAX) +
                        ", not \"" + std::string(value) + "\"";
                return std::nullopt;
            }
        } else if (!parseDishList(value, opt == "--unlock" ? args.unlock : args.lock, error)) {
            error = std::string(opt) + ": " + error;
            return std::nullopt;
        }
    }
    if (args.set && !args.best && args.unlock.empty() && args.lock.empty()) {
        error = "save set needs --best, --unlock or --lock";
        return std::nullopt;
    }
    // The command applies unlocks first and locks second, so a dish named in both would silently
    // end up locked. Such a request is refused instead.
    for (int d : args.unlock)
        if (args.lock.count(d)) {
            error = "dish " + std::to_string(d) + " is given to both --unlock and --lock";
            return std::nullopt;
        }
    return args;
}

// Prints what the store holds in memory, so it must run after the engine's first frame has loaded
// the file and after any change has been applied.
void printProgress(const GameDataManager& store, const fs::path& file) {
    std::printf("best score: %d\n", GameDataManager::gdMaxScore);
    std::string dishes;
    for (int d = 0; d < kEggDishCount; ++d)
        if (store.checkEggGetFlag(d)) dishes += (dishes.empty() ? "" : " ") + std::to_string(d);
    std::printf("unlocked dishes: %s\n", dishes.empty() ? "none" : dishes.c_str());
    // With an error code, exists answers false where it would otherwise throw, so an unreachable
    // path is printed as "none yet".
    std::error_code ec;
    std::printf("save file: %s%s\n", file.string().c_str(), fs::exists(file, ec) ? "" : " (none yet)");
    // The wording depends on who is asking: in read-only mode no copy is made yet, otherwise an
    // empty copy path means that keeping one did not succeed.
    if (GameDataManager::saveWasDamaged()) {
        const fs::path& copy = GameDataManager::damagedCopyPath();
        std::printf("damaged: it %s; %s\n", GameDataManager::saveDamage().c_str(),
                    GameDataManager::readOnly
                        ? "show changes nothing: the game or save set keeps a copy before it writes"
                    : copy.empty() ? "no copy could be kept"
                                   : ("a copy is kept as " + copy.string()).c_str());
    }
}

// Returns the code it was given, so that a caller can report and leave in one statement.
int fail(const std::string& message, int code) {
    std::fprintf(stderr, "tamago save: %s\n", printableLine(message).c_str());
    return code;
}

}  // namespace

// Works in stages: help, arguments, folders, then the engine and the store. Each stage returns its
// exit code as soon as something is wrong, and the later ones rely on what the earlier ones
// checked.
int runSaveCommand(int argc, char** argv, const fs::path& exe) {
    const auto asksHelp = [](std::string_view a) { return a == "--help" || a == "-h"; };
    // Help wins wherever it stands among the words, even beside arguments that would not parse,
    // and it is answered before any folder or file is looked at.
    if ((argc >= 1 && std::string_view(argv[0]) == "help") || std::any_of(argv, argv + argc, asksHelp)) {
        std::fputs(saveUsage().c_str(), stdout);
        return 0;
    }
    std::string error;
    auto args = parseArgs(argc, argv, error);
    if (!args) {
        // The usage goes to stderr here and to stdout when it was asked for, so a script reading
        // the output never takes it for progress.
        fail(error, 2);
        std::fputs(saveUsage().c_str(), stderr);
        return 2;
    }

    EngineConfig config;
    config.resourceRoot = args->resources.empty() ? Resources::findRoot(exe) : fs::path(args->resources);
    const auto dataDir = chooseDataFolder(
        args->dataDir, [](const char* n) { return std::getenv(n); }, error);
    if (!dataDir) return fail(error, 2);
    config.dataDir = *dataDir;
    // Only set and import may change the data folder. This one flag picks the folder check below,
    // the store's read-only mode and whether a missing lock is fatal.
    const bool writes = args->set || !args->importFrom.empty();
    if (!args->exportTo.empty() && liesInFolder(args->exportTo, config.dataDir))
        return fail("the export " + args->exportTo + " lies in the data folder " + config.dataDir.string() +
                        ", where the save and the settings are kept; name a place outside it",
                    2);
    std::optional<std::vector<uint8_t>> imported;
    // The file to import is read before the data folder is prepared, so an unreadable one ends the
    // command without a folder having been made.
    if (!args->importFrom.empty()) {
        FileReadError readError;
        imported = readFileBytes(args->importFrom, size_t{1} << 20, &readError);
        if (!imported) return fail("cannot read " + describeReadError(args->importFrom, readError), 1);
    }
    // `show` and `export` change nothing in the data folder, not even by making it; a folder they may
    // only read will do.
    std::error_code ec;
    // prepareDataFolder answers an empty text when the folder can be used, and otherwise the
    // sentence to show.
    if (writes) {
        if (auto bad = prepareDataFolder(config.dataDir); !bad.empty()) return fail(bad, kDataFolderExitCode);
    } else if (fs::exists(config.dataDir, ec) || fs::is_symlink(config.dataDir, ec)) {
        // exists follows links and is_symlink does not. A path that is a link yet does not exist
        // is therefore a link to nothing, which gets its own message.
        if (!fs::exists(config.dataDir, ec))
            return fail("cannot use the data folder " + config.dataDir.string() + ": it is a link to " +
                            fs::read_symlink(config.dataDir, ec).string() + ", which does not exist",
                        kDataFolderExitCode);
        if (!fs::is_directory(config.dataDir, ec))
            return fail(
                "cannot use the data folder " + config.dataDir.string() + ": it is a file, not a folder",
                kDataFolderExitCode);
        // Reading and entering the folder are enough here. Write permission is not asked for, so
        // show and export also work on a read-only folder.
        if (::access(config.dataDir.c_str(), R_OK | X_OK) != 0)
            return fail(
                "cannot read the data folder " + config.dataDir.string() + ": " + std::strerror(errno),
                kDataFolderExitCode);
    } else {
        // Not there yet, so nothing to show; but a place where no folder can be is still said.
        fs::path there = config.dataDir;
        // Climbs to the nearest ancestor that exists. For /a/b/c where /a/b is a plain file, the
        // first step lands on /a/b and the test below reports it. The climb ends at the root,
        // which is its own parent, or at an empty path when a relative one runs out.
        while (!there.empty() && there != there.parent_path() && !fs::exists(there, ec))
            there = there.parent_path();
        if (!there.empty() && fs::exists(there, ec) && !fs::is_directory(there, ec))
            return fail("cannot use the data folder " + config.dataDir.string() + ": " + there.string() +
                            " is a file, not a folder",
                        kDataFolderExitCode);
    }
    // Looked up before the engine is built, so a wrong resource root gives one clear sentence
    // naming the folder.
    if (!Resources(config.resourceRoot).readText("settings/build.json"))
        return fail(
            "the build settings file settings/build.json is missing from " + config.resourceRoot.string(), 1);

    // The store's notices become this command's own lines below.
    struct QuietStore {
        // Both switches are static and outlive this call, so their old values are kept and put
        // back by the destructor, on every return and when an exception passes. That matters when
        // the command runs in-process among other users of the store. The object stands outside
        // the try block, so the engine is gone before the switches change back.
        bool was = GameDataManager::printNotices, wasReadOnly = GameDataManager::readOnly;
        explicit QuietStore(bool onlyShow) {
            GameDataManager::printNotices = false;
            GameDataManager::readOnly = onlyShow;
        }
        ~QuietStore() {
            GameDataManager::printNotices = was;
            GameDataManager::readOnly = wasReadOnly;
        }
    } quiet(!writes);
    try {
        Engine engine(config, nullptr);
        GameDataManager::BeginNewRun();
        SceneObject& manager = engine.createObject("ManagerObject");
        manager.add<GameManager>();
        auto& store = manager.add<GameDataManager>();
        // The store's start-up: the data folder is locked (waiting briefly for another writer), then
        // the file is read, or created on a first run. The lock is held until the engine goes.
        engine.runFrame();

        const fs::path file = GameDataManager::saveFilePath(engine);
        const std::string refused = store.savesRefusedBecause();
        // Start-up keeps zeros when the file cannot be read; here that must not pass for real progress.
        if (!GameDataManager::saveReadProblem().empty())
            return fail("cannot read the save file " + GameDataManager::saveReadProblem(), 1);
        // Missing the lock stops only the writing commands; show and export carry on with what was
        // read.
        if (!store.holdsDataFolder() && writes)
            return fail(refused + " (is the game running?); the save file is unchanged", 1);
        // For a writing command the start-up frame should have created a missing file, so if there
        // is still none, creating it failed.
        if (!fs::exists(file) && writes)
            return fail(
                "cannot create the save file " + file.string() + (refused.empty() ? "" : ": " + refused), 1);
        if (args->set) {
            // Tested before any value changes, so a refusal leaves the progress in memory as it
            // was loaded too.
            if (!refused.empty()) return fail(refused + "; the save file is unchanged", 1);
            if (args->best) GameDataManager::gdMaxScore = *args->best;
            for (int d : args->unlock) store.onEggGetFlag(d);
            for (int d : args->lock) store.offEggGetFlag(d);
            // The new score and all dish changes are made in memory first and reach the disk in
            // this one write.
            if (!store.Save())
                return fail("cannot write the save file " + file.string() + "; it is unchanged", 1);
        }
        if (imported) {
            std::string why;
            if (!store.importSave(*imported, why))
                return fail(args->importFrom + " " + why + "; the save file is unchanged", 1);
            std::printf("imported %s; the save it replaced is kept as %s\n", args->importFrom.c_str(),
                        GameDataManager::previousGenerationPath(engine).filename().string().c_str());
        }
        if (!args->exportTo.empty()) {
            // Export runs in read-only mode, so start-up made no file on a first run. Without this
            // test the zeros in memory would be exported as if they were real progress.
            if (!fs::exists(file, ec))
                return fail("there is no save file " + file.string() + " to export yet", 1);
            if (!writeFileAtomically(args->exportTo, store.exportSave(), kPrivateFile))
                return fail("cannot write the export " + args->exportTo, 1);
            std::printf("exported the save to %s\n", args->exportTo.c_str());
        }
        // Every successful command ends with the progress as it now stands, so set and import show
        // their result.
        printProgress(store, file);
    } catch (const std::exception& e) {
        // Exceptions from the engine, the store or the file calls end as an ordinary failure with
        // code 1 and do not leave the program.
        return fail(e.what(), 1);
    }
    return 0;
}

// The pointers lead into the strings of args, which is taken by value and lives until the inner
// call returns. Unlike main's argv, this list has no null pointer at its end, so the code it calls
// must go by argc.
int runSaveCommand(std::vector<std::string> args, const fs::path& exe) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return runSaveCommand(static_cast<int>(argv.size()), argv.data(), exe);
}

}  // namespace tamago
