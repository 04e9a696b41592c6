// The real program on hostile input: folders, pipes and devices where files belong, picture bombs,
// bad sprite rects, each sound missing in turn, damaged saves, leftover temporaries, concurrent writers
// and small slips of the command line. Each gives its exit code and one clear line, and keeps whatever could
// be read.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "engine/Files.h"
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A hang fails the row (exit 124) instead of blocking the test run.
const std::string kTimeout = "timeout -k 2 20";
// A whole game of a few thousand frames: generous, for a machine busy with the rest of the tests.
const std::string kWholeGameTimeout = "timeout -k 2 240";

Bytes readAll(const fs::path& p) {
    return readFileBytes(p).value_or(Bytes{});
}

void writeAll(const fs::path& p, const Bytes& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int lineCount(const std::string& s) {
    return int(std::count(s.begin(), s.end(), '\n'));
}

struct Folder {
    TempFolder dir;
    fs::path data() const { return dir.path() / "data"; }
    fs::path save() const { return data() / "savedataa.sav"; }
    fs::path damaged() const { return data() / "savedataa.sav.damaged"; }
    fs::path res() const { return dir.path() / "res"; }
    std::string dataArg() const { return data().string(); }

    // A genuine save with best 321 and dishes 0 and 1, written by the program itself.
    Bytes genuineSave() const {
        const auto r =
            runTamago({"save", "set", "--best", "321", "--unlock", "0,1", "--data-dir", dataArg()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return readAll(save());
    }
    // A resource folder with the build settings, a 320x200 picture, a picture bomb and `scenes/NAME.json`
    // showing `sprite` with the given options.
    void sceneWithSprite(const nlohmann::json& sprite) const {
        const fs::path built = fs::path(TAMAGO_BINARY_DIR) / "resources";
        fs::create_directories(res() / "settings");
        fs::create_directories(res() / "demo");
        fs::create_directories(res() / "scenes");
        fs::copy_file(built / "settings/build.json", res() / "settings/build.json");
        fs::copy_file(built / "demo/plate.png", res() / "demo/plate.png");
        // An IHDR of 60000 x 60000 and a little data: 14 GB if it were decoded.
        Bytes bomb = {0x89, 'P',  'N',  'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I',  'H',  'D',  'R', 0,
                      0,    0xEA, 0x60, 0,   0,    0xEA, 0x60, 8,    6, 0, 0, 0,  0x4F, 0xC5, 0x1D, 0x7B};
        bomb.resize(bomb.size() + 64, 0);
        writeAll(res() / "demo/bomb.png", bomb);
        const nlohmann::json scene = {
            {"objects",
             {{{"name", "X"}, {"components", {{{"kind", "SpriteRenderer"}, {"sprite", sprite}}}}}}}};
        std::ofstream(res() / "scenes/bad.json") << scene.dump();
    }
    std::vector<std::string> runScene() const {
        return {"--headless", "--frames", "2",       "--resources", res().string(),
                "--data-dir", dataArg(),  "--scene", "bad"};
    }
};

struct Row {
    std::string what;
    std::function<std::vector<std::string>(Folder&)> setUp;  // answers the program's arguments
    int exitCode;
    std::string line;  // in the output; "{data}" stands for the data folder
    std::function<void(const Folder&, const std::string& what)> kept;  // what must be left as it was
};

std::string expand(std::string text, const Folder& f) {
    for (size_t at; (at = text.find("{data}")) != std::string::npos;) text.replace(at, 6, f.dataArg());
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, f.dir.path().string());
    return text;
}

const std::vector<std::string> kProbe = {"--headless", "--frames", "3", "--scene", "engine_probe"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Runs each row in a fresh folder: its exit code, its line in the output and nothing else, and what
// it must have left as it was.
void runRows(const std::vector<Row>& rows, const std::string& timeout = kTimeout) {
    for (const Row& row : rows) {
        Folder f;
        const auto args = row.setUp(f);
        const auto r = runTamago(args, timeout);
        const std::string line = expand(row.line, f);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.what << ": " << r.output;
        EXPECT_NE(r.output.find(line), std::string::npos)
            << row.what << ": wanted \"" << line << "\", got: " << r.output;
        if (row.exitCode != 0 || args.front() != "save") {
            EXPECT_EQ(lineCount(r.output), 1) << row.what << ": one line: " << r.output;
        }
        if (row.kept) row.kept(f, row.what);
    }
}

// A damaged save: `show` reports it and changes nothing; `set` copies it aside before it writes.
Row damagedRow(const char* what, std::function<Bytes(const Bytes& genuine)> damage, std::string report,
               bool set = false) {
    auto original = std::make_shared<Bytes>();
    return {what,
            [=](Folder& f) {
                *original = damage(f.genuineSave());
                writeAll(f.save(), *original);
                if (set)
                    return std::vector<std::string>{"save", "set", "--best", "1", "--data-dir", f.dataArg()};
                return std::vector<std::string>{"save", "show", "--data-dir", f.dataArg()};
            },
            0,
            "damaged: it " + report +
                (set ? "; a copy is kept as {data}/savedataa.sav.damaged"
                     : "; show changes nothing: the game or save set keeps a copy before it writes"),
            [=](const Folder& f, const std::string& w) {
                if (set) {
                    EXPECT_EQ(readAll(f.damaged()), *original) << w;
                    return;
                }
                EXPECT_EQ(readAll(f.save()), *original) << w;
                EXPECT_FALSE(fs::exists(f.damaged())) << w;
            }};
}

TEST(BadInput, EachGivesOneClearLineAndKeepsWhatItCouldNotRead) {
    auto stillFolder = [](auto path) {
        return [path](const Folder& f, const std::string& w) { EXPECT_TRUE(fs::is_directory(path(f))) << w; };
    };
    auto stillPipe = [](auto path) {
        return [path](const Folder& f, const std::string& w) { EXPECT_TRUE(fs::is_fifo(path(f))) << w; };
    };
    auto prefs = [](const Folder& f) { return f.data() / "prefs.json"; };
    auto save = [](const Folder& f) { return f.save(); };
    auto pipeAt = [](const fs::path& p) {
        fs::create_directories(p.parent_path());
        EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0);
    };
    const char* notWhole = "\"rect\" must be four whole numbers [x, y, width, height]";

    const std::vector<Row> rows = {
        {"settings file is a folder",
         [](Folder& f) {
             fs::create_directories(f.data() / "prefs.json");
             return with(kProbe, {"--data-dir", f.dataArg()});
         },
         0, "cannot read the settings file {data}/prefs.json: it is a folder, not a file",
         stillFolder(prefs)},
        {"settings file is a named pipe",
         [&](Folder& f) {
             pipeAt(f.data() / "prefs.json");
             return with(kProbe, {"--data-dir", f.dataArg()});
         },
         0, "cannot read the settings file {data}/prefs.json: it is a named pipe, not a file",
         stillPipe(prefs)},
        {"save file is a folder",
         [](Folder& f) {
             fs::create_directories(f.save());
             return std::vector<std::string>{"save", "show", "--data-dir", f.dataArg()};
         },
         1, "tamago save: cannot read the save file {data}/savedataa.sav: it is a folder, not a file",
         stillFolder(save)},
        {"save file is a named pipe (show)",
         [&](Folder& f) {
             pipeAt(f.save());
             return std::vector<std::string>{"save", "show", "--data-dir", f.dataArg()};
         },
         1, "cannot read the save file {data}/savedataa.sav: it is a named pipe, not a file",
         stillPipe(save)},
        {"save file is a named pipe (set)",
         [&](Folder& f) {
             pipeAt(f.save());
             return std::vector<std::string>{"save", "set", "--best", "5", "--data-dir", f.dataArg()};
         },
         1, "cannot read the save file {data}/savedataa.sav: it is a named pipe, not a file",
         stillPipe(save)},
        {"trace onto a full disk",
         [](Folder& f) {
             return with(kProbe, {"--data-dir", f.dataArg(), "--trace", "/dev/full"});
         },
         1, "tamago: cannot write the trace file /dev/full (is the disk full?); the trace stops at frame 1",
         nullptr},
        {"input script is a folder",
         [](Folder& f) {
             fs::create_directories(f.dir.path() / "in");
             return with(kProbe, {"--data-dir", f.dataArg(), "--input", f.dir.str("in")});
         },
         2, "cannot read the input script {dir}/in: it is a folder, not a file", nullptr},
        {"input script is a device",
         [](Folder& f) {
             return with(kProbe, {"--data-dir", f.dataArg(), "--input", "/dev/zero"});
         },
         2, "cannot read the input script /dev/zero: it is a device, not a file", nullptr},
        {"input script is a named pipe",
         [&](Folder& f) {
             pipeAt(f.dir.path() / "in.pipe");
             return with(kProbe, {"--data-dir", f.dataArg(), "--input", f.dir.str("in.pipe")});
         },
         2, "cannot read the input script {dir}/in.pipe: it is a named pipe, not a file", nullptr},
        {"input script with a NUL byte",
         [](Folder& f) {
             writeAll(f.dir.path() / "nul.txt", {'a', 't', ' ', '1', ' ', 0, 'x', '\n'});
             return with(kProbe, {"--data-dir", f.dataArg(), "--input", f.dir.str("nul.txt")});
         },
         2, "nul.txt: line 1: unknown event \"\\x00x\"", nullptr},
        {"picture bomb",
         [](Folder& f) {
             f.sceneWithSprite({{"sprite", "demo/bomb.png"}});
             return f.runScene();
         },
         0,
         "tamago: cannot draw demo/bomb.png: it declares 60000x60000 pixels, more than 8192 a side; it is "
         "left out",
         nullptr},
        {"rect holding a text",
         [](Folder& f) {
             f.sceneWithSprite({{"sprite", "demo/plate.png"}, {"rect", {"a", 0, 1, 1}}});
             return f.runScene();
         },
         1,
         std::string("scenes/bad.json: /objects/0/components/0/sprite: cannot load demo/plate.png: ") +
             notWhole,
         nullptr},
        {"rect near the int range",
         [](Folder& f) {
             f.sceneWithSprite({{"sprite", "demo/plate.png"}, {"rect", {2147483000, 0, 2000, 10}}});
             return f.runScene();
         },
         1, "sprite rect [2147483000,0,2000,10] lies outside the 320x200 picture", nullptr},
        damagedRow(
            "empty save", [](const Bytes&) { return Bytes{}; }, "is 0 bytes long, not 8192"),
        damagedRow(
            "random save", [](const Bytes&) { return Bytes(8192, 0xA7); }, "holds bytes that no save writes"),
        damagedRow(
            "save with a flipped bit",
            [](const Bytes& g) {
                Bytes b = g;
                b[7000] ^= 4;
                return b;
            },
            "holds bytes that no save writes"),
        damagedRow(
            "truncated save", [](const Bytes& g) { return Bytes(g.begin(), g.begin() + 1000); },
            "is 1000 bytes long, not 8192"),
        damagedRow(
            "save with a flipped bit (set)",
            [](const Bytes& g) {
                Bytes b = g;
                b[0] ^= 1;
                return b;
            },
            "holds bytes that no save writes", true),
        {"leftover temporaries",
         [](Folder& f) {
             f.genuineSave();
             writeAll(f.data() / ".savedataa.sav.k3Jd9Q", Bytes(4096, 1));
             return std::vector<std::string>{"save", "set", "--unlock", "3", "--data-dir", f.dataArg()};
         },
         0, "best score: 321",
         [](const Folder& f, const std::string& w) {
             EXPECT_FALSE(fs::exists(f.data() / ".savedataa.sav.k3Jd9Q")) << w;
             EXPECT_FALSE(fs::exists(f.damaged())) << w;
         }},
        {"data folder is a file (game)",
         [](Folder& f) {
             writeAll(f.data(), {'x'});
             return with(kProbe, {"--data-dir", f.dataArg()});
         },
         1, "tamago: cannot use the data folder {data}: it is a file, not a folder", nullptr},
        {"data folder is a file (save)",
         [](Folder& f) {
             writeAll(f.data(), {'x'});
             return std::vector<std::string>{"save", "show", "--data-dir", f.dataArg()};
         },
         1, "tamago save: cannot use the data folder {data}: it is a file, not a folder", nullptr},
        {"safe area of nan",
         [](Folder&) {
             return std::vector<std::string>{"--headless", "--safe-area", "nan,0,10,10"};
         },
         2, "--safe-area expects X,Y,W,H in pixels", nullptr},
        {"screenshot that cannot be written",
         [](Folder& f) {
             writeAll(f.dir.path() / "file", {'x'});
             return with(kProbe, {"--data-dir", f.dataArg(), "--screenshot-at", "2", "--out",
                                  f.dir.str("file/shots")});
         },
         1, "cannot write the screenshot {dir}/file/shots/frame_000002.png", nullptr},
    };
    runRows(rows);
}

// The whole game on a small window: title → round (the bot takes the continue offer and watches the
// video, so the continue window plays too) → result → title → collection → a dish's window → title.
// The taps after the round go after the frame the result appears in, which a run on the built
// resources finds first (the same seed plays the same round).
struct WholeGame {
    static constexpr int kWidth = 180, kHeight = 320;
    std::string script;
    int frames = 0;
    int resultFrame = -1;  // where the run on the built resources reached the result screen

    static std::string at(int frame, float x, float y) { return tapAt(frame, x, y, kWidth); }
    std::vector<std::string> args(const fs::path& dir, const fs::path& res) const {
        std::ofstream(dir / "taps.txt") << script;
        return {"--headless",
                "--size",
                std::to_string(kWidth) + "x" + std::to_string(kHeight),
                "--seed",
                "5",
                "--frames",
                std::to_string(frames),
                "--input",
                (dir / "taps.txt").string(),
                "--bot",
                "rounds=1,until=1,offer=accept,video=watch,then=stay",
                "--trace",
                (dir / "trace.jsonl").string(),
                "--data-dir",
                (dir / "data").string(),
                "--resources",
                res.string()};
    }
    static std::vector<std::string> scenesLoaded(const fs::path& dir) {
        std::vector<std::string> scenes;
        for (const auto& r : readTrace((dir / "trace.jsonl").string()))
            if (r.contains("sceneLoaded"))
                for (const auto& s : r["sceneLoaded"]) scenes.push_back(s.get<std::string>());
        return scenes;
    }
    // Finds the result screen's frame with the built resources and places the later taps after it.
    static WholeGame planned() {
        WholeGame g;
        g.script = at(300, 320, 806);  // the title's start button once the logo has gone
        g.frames = 4000;
        TempFolder dir;
        const auto r =
            runTamago(g.args(dir.path(), fs::path(TAMAGO_BINARY_DIR) / "resources"), kWholeGameTimeout);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        int result = -1;
        for (const auto& line : readTrace(dir.str("trace.jsonl")))
            if (line.contains("sceneLoaded") && line["sceneLoaded"][0] == "Scene/game_result")
                result = line["frame"].get<int>();
        g.resultFrame = result;
        const int toTitle = result + 150, toCollection = toTitle + 90, dish = toCollection + 90,
                  close = dish + 40, back = close + 40;
        g.script += at(toTitle, 430, 1002) + at(toCollection, 320, 958) +
                    at(dish, 328 / 0.84375f, 320 / 0.84375f) + at(close, 560, 165) + at(back, 320, 996);
        g.frames = back + 70;
        return g;
    }
};

// Each sound of the build removed in turn from a copy of the resource folder: the whole game still
// plays through every scene to its end, and the missing sound is one line, however often it is asked for.
TEST(BadInput, EachSoundMissingInTurnIsOneLineAndEveryScenePlays) {
    const fs::path built = fs::path(TAMAGO_BINARY_DIR) / "resources";
    const WholeGame game = WholeGame::planned();
    ASSERT_GT(game.resultFrame, 300) << "the bot's round reaches the result screen";
    const std::vector<std::string> everyScene = {"game_title", "game_main",       "Scene/game_result",
                                                 "game_title", "game_collection", "game_title"};
    std::vector<Row> rows;
    for (const auto& entry : fs::directory_iterator(built / "audio")) {
        const fs::path sound = entry.path().filename();
        const std::string name = sound.stem().string();
        rows.push_back({"without " + sound.string(),
                        [=, &game](Folder& f) {
                            fs::copy(built, f.res(), fs::copy_options::recursive);
                            fs::remove(f.res() / "audio" / sound);
                            return game.args(f.dir.path(), f.res());
                        },
                        0, "cannot play " + name + ": no such resource; it stays silent",
                        [=](const Folder& f, const std::string& what) {
                            EXPECT_EQ(WholeGame::scenesLoaded(f.dir.path()), everyScene) << what;
                        }});
    }
    ASSERT_GE(rows.size(), 20u) << "the build's sounds";
    runRows(rows, kWholeGameTimeout);
}

TEST(BadInput, AnInputScriptTakesTrailingComments) {
    Folder f;
    std::ofstream(f.dir.str("in.txt"))
        << "at 2 background # leave\nat 3 foreground   # and return\nat 4 quit\n";
    const auto r =
        runTamago(with(kProbe, {"--data-dir", f.dataArg(), "--input", f.dir.str("in.txt")}), kTimeout);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "");
}

TEST(BadInput, SaveHelpPrintsTheUsage) {
    const auto r = runTamago({"save", "--help"}, kTimeout);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output.rfind("usage: tamago save show", 0), 0u) << r.output;
}

// After a damaged save was reported, the next `save set` writes a genuine file and the copy stays.
TEST(BadInput, ADamagedSaveIsReplacedOnlyAfterItsCopy) {
    Folder f;
    writeAll(f.save(), Bytes(8192, 0x3C));
    auto r = runTamago({"save", "set", "--best", "77", "--data-dir", f.dataArg()}, kTimeout);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("best score: 77\nunlocked dishes: none\n"), std::string::npos) << r.output;
    EXPECT_EQ(readAll(f.damaged()), Bytes(8192, 0x3C));
    r = runTamago({"save", "show", "--data-dir", f.dataArg()}, kTimeout);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "best score: 77\nunlocked dishes: none\nsave file: " + f.save().string() + "\n");
}

TEST(BadInput, ConcurrentWritersLoseNothingAndABusyFolderIsRefused) {
    Folder f;
    f.genuineSave();
    // Eight writers at once, each adding one dish: every one of them lands.
    std::string script = "for d in 2 3 4 5 6 7 8 9; do " +
                         shellQuote(std::string(TAMAGO_BINARY_DIR) + "/tamago") +
                         " save set --unlock $d --data-dir " + shellQuote(f.dataArg()) +
                         " >/dev/null || echo FAIL & done; wait";
    FILE* p = ::popen((kTimeout + " sh -c " + shellQuote(script) + " 2>&1").c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_EQ(out, "");
    auto r = runTamago({"save", "show", "--data-dir", f.dataArg()}, kTimeout);
    EXPECT_NE(r.output.find("best score: 321\nunlocked dishes: 0 1 2 3 4 5 6 7 8 9\n"), std::string::npos)
        << r.output;

    // A holder that does not let go: the writer waits briefly, then refuses and changes nothing.
    const Bytes before = readAll(f.save());
    auto holder = FolderLock::acquire(f.data(), std::chrono::milliseconds(0));
    ASSERT_TRUE(holder);
    r = runTamago({"save", "set", "--best", "9", "--data-dir", f.dataArg()}, kTimeout);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "tamago save: another tamago is using " + f.dataArg() +
                            " (is the game running?); the save file is unchanged\n");
    EXPECT_EQ(readAll(f.save()), before);
    r = runTamago({"save", "show", "--data-dir", f.dataArg()}, kTimeout);
    EXPECT_EQ(r.exitCode, 0) << "reading needs no lock: " << r.output;
    EXPECT_NE(r.output.find("best score: 321"), std::string::npos) << r.output;
}

// Starts a headless game on the folder's data (`extra` options after, its error output dropped) and waits
// until its progress store has started and taken the data folder, which it holds while it runs. The
// game's process id, negative when it could not be started.
pid_t startHoldingTheData(const Folder& f, std::vector<std::string> extra = {}) {
    const std::string program = std::string(TAMAGO_BINARY_DIR) + "/tamago";
    std::vector<std::string> args = {program, "--headless", "--data-dir", f.dataArg()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t game = ::fork();
    if (game == 0) {
        ::freopen("/dev/null", "w", stderr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (game < 0) return game;
    bool held = false;
    for (int i = 0; i < 200 && !held; ++i) {
        held = !FolderLock::acquire(f.data(), std::chrono::milliseconds(0));
        if (!held) ::usleep(50 * 1000);
    }
    EXPECT_TRUE(held) << "the game never took the data folder";
    return game;
}

// The running game holds the data folder from its start-up on, so `save set` cannot race its saves.
TEST(BadInput, SaveSetWhileTheGameRunsIsRefused) {
    Folder f;
    f.genuineSave();
    const Bytes before = readAll(f.save());
    const pid_t game = startHoldingTheData(f, {"--frames", "100000000"});
    ASSERT_GE(game, 0);
    const auto r = runTamago({"save", "set", "--unlock", "5", "--data-dir", f.dataArg()}, kTimeout);
    ::kill(game, SIGKILL);
    ::waitpid(game, nullptr, 0);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(r.output, "tamago save: another tamago is using " + f.dataArg() +
                            " (is the game running?); the save file is unchanged\n");
    EXPECT_EQ(readAll(f.save()), before);
}

// SIGTERM and Ctrl-C end a headless run at its next frame with the usual exit codes, and the data
// folder is free at once (a run that kept it would lock out the next one).
TEST(BadInput, ASignalEndsAHeadlessRunAndFreesTheDataFolder) {
    for (const auto& [signal, code] :
         {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}, std::pair{SIGHUP, 129}, std::pair{SIGQUIT, 131}}) {
        Folder f;
        f.genuineSave();
        const pid_t game = startHoldingTheData(f);
        ASSERT_GE(game, 0);
        ::kill(game, signal);
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 200 && ended == 0; ++i) {
            ended = ::waitpid(game, &status, WNOHANG);
            if (ended == 0) ::usleep(50 * 1000);
        }
        if (ended == 0) {
            ::kill(game, SIGKILL);
            ::waitpid(game, &status, 0);
        }
        ASSERT_EQ(ended, game) << "signal " << signal << " did not end the run";
        EXPECT_TRUE(WIFEXITED(status)) << "it ends itself, not killed by the signal";
        EXPECT_EQ(WEXITSTATUS(status), code) << "signal " << signal;
        EXPECT_TRUE(FolderLock::acquire(f.data(), std::chrono::milliseconds(0))) << "signal " << signal;
    }
}

}  // namespace
}  // namespace tamago::e2e
