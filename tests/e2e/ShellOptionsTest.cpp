// The shell's command-line options: device shapes, the simulated ads, the scene dump, and the options
// refused because they would destroy data.
#include <cctype>

#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

// Binary mode keeps the bytes as they are, so two reads can be compared exactly. A file that
// cannot be opened reads as an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ShellOptions, DeviceListPrintsEveryShapeWithItsSizeAndSafeArea) {
    auto r = runTamago({"--device", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The space after "phone" tells the plain shape from "phone-notch" and "phone-punch-hole",
    // which would also match the bare word.
    for (const char* line : {"phone ", "1080x1920", "phone-notch", "1125x2436  0,132,1125,2202",
                             "phone-punch-hole", "1080x2340", "tablet", "1536x2048"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

// Each listed shape is run twice, once by name and once with its printed size and safe area passed
// as options. Both runs must report the same safe area to the scene, so the list has to print the
// form that --safe-area reads.
TEST(ShellOptions, DeviceListSafeAreasPasteIntoSafeAreaAsTheSameScreen) {
    TempFolder dir;
    const std::string list = runTamago({"--device", "list"}).output;
    std::istringstream lines(list);
    std::string line;
    std::getline(lines, line);  // the heading
    int shapes = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name, word, size, safe;
        words >> name;
        // The size is recognised by a leading digit and an "x", while `safe` is overwritten by
        // each word and so ends as the last one on the line. Words between the name and the size
        // do no harm.
        while (words >> word) {
            if (word.find('x') != std::string::npos && std::isdigit(static_cast<unsigned char>(word[0])))
                size = word;
            safe = word;
        }
        ++shapes;
        // Runs a single frame with the given shape options and returns the safe area from its
        // scene dump. Each call needs its own output folder, so that one run cannot read the
        // other's dump.
        auto dumpOf = [&](std::vector<std::string> shape, const std::string& out) {
            std::vector<std::string> args = {"--headless", "--frames",   "1",          "--dump-at",    "1",
                                             "--out",      dir.str(out), "--data-dir", dir.str("data")};
            args.insert(args.end(), shape.begin(), shape.end());
            auto r = runTamago(args);
            EXPECT_EQ(r.exitCode, 0) << r.output;
            std::ifstream in(dir.str(out + "/scene-1.json"));
            return nlohmann::json::parse(in, nullptr, false)["safeArea"];
        };
        EXPECT_EQ(dumpOf({"--device", name}, name + "-device"),
                  dumpOf({"--size", size, "--safe-area", safe}, name + "-pasted"))
            << line;
    }
    // An empty list would skip the loop and pass without comparing anything.
    EXPECT_GE(shapes, 4) << list;
}

TEST(ShellOptions, BadValuesGetOneClearError) {
    TempFolder dir;
    // Each case pairs arguments with a fragment of the message they must produce. For frame
    // numbers, 0 lies just below the range, while 1e300 is a well-formed number far too large for
    // an integer. The two --draw-list-at cases without a frame error each leave out one of the
    // options it needs.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--headless", "--device", "brick"}, "--device expects one of the names that --device list prints"},
        {{"--headless", "--device", "tablet", "--size", "100x100"},
         "--device sets the size and the safe area"},
        {{"--headless", "--ads", "maybe"}, "--ads expects fill, nofill or fail"},
        {{"--headless", "--ads-delay", "-1"}, "--ads-delay expects seconds between 0 and 600"},
        {{"--headless", "--dump-at", "5"}, "scene dumps need --out DIR"},
        {{"--headless", "--dump-at", "0", "--out", dir.str()},
         "--dump-at expects frame numbers of 1 or more"},
        {{"--headless", "--dump-at", "1e300", "--out", dir.str()},
         "--dump-at expects frame numbers of 1 or more"},
        {{"--headless", "--screenshot-at", "1e300", "--out", dir.str()},
         "--screenshot-at expects frame numbers of 1 or more"},
        {{"--headless", "--draw-list-at", "5"}, "--draw-list-at works with --headless and --out DIR"},
        {{"--draw-list-at", "5", "--out", dir.str()}, "--draw-list-at works with --headless and --out DIR"},
        {{"--headless", "--draw-list-at", "0", "--out", dir.str()},
         "--draw-list-at expects frame numbers of 1 or more"},
    };
    for (const auto& [args, message] : cases) {
        auto r = runTamago(args);
        // Exit code 2 marks a refused command line, so a run that started and failed in another
        // way does not pass.
        EXPECT_EQ(r.exitCode, 2) << message;
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
    }
}

// Options that would write over the save or the settings, or leave the data folder to chance, are
// refused before anything is opened; the save is then exactly as it was.
TEST(ShellOptions, OptionsThatWouldDestroyDataAreRefused) {
    TempFolder dir;
    const std::string data = dir.str("data");
    // A real save with a known best score gives the refused runs something to lose.
    ASSERT_EQ(runTamago({"save", "set", "--best", "4321", "--data-dir", data}).exitCode, 0);
    std::ofstream(data + "/prefs.json") << "{}";
    const std::string save = data + "/savedataa.sav";
    // Taken before any refused run; every case below is compared with these bytes.
    const std::string before = readText(save);
    // The link's own path lies outside the data folder but leads to the save, so comparing the
    // path text alone would not catch it.
    std::filesystem::create_symlink(save, dir.str("innocent.jsonl"));
    // `env` is a shell prefix for the command. When it is set, the loop leaves out --data-dir, so
    // the program has to look for a folder by itself.
    const struct {
        std::vector<std::string> args;
        std::string env;
        std::string message;
    } cases[] = {
        {{"--trace", save}, "", "--trace " + save + " lies in the data folder"},
        {{"--trace", data + "/prefs.json"}, "", "--trace " + data + "/prefs.json lies in the data folder"},
        {{"--trace", data + "/../data/new.jsonl"}, "", "lies in the data folder"},
        {{"--trace", dir.str("innocent.jsonl")}, "", "lies in the data folder"},
        {{"--out", data, "--screenshot-at", "1"}, "", "--out " + data + " lies in the data folder"},
        {{"--audio-out", save}, "", "--audio-out " + save + " lies in the data folder"},
        {{"--record", data + "/prefs.json"}, "", "--record " + data + "/prefs.json lies in the data folder"},
        {{"--out", data + "/shots", "--screenshot-at", "1"}, "", "lies in the data folder"},
        {{"--data-dir", ""}, "", "--data-dir expects a folder, not an empty name"},
        {{},
         "cd " + shellQuote(dir.str()) + " && env -u HOME -u XDG_DATA_HOME",
         "there is no data folder: neither HOME nor XDG_DATA_HOME is set"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--frames", "2"};
        // The valid folder goes in before the case's own arguments, so the case with an empty
        // --data-dir gives the option twice and must still be refused.
        if (c.env.empty()) args.insert(args.end(), {"--data-dir", data});
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = runTamago(args, c.env);
        EXPECT_EQ(r.exitCode, 2) << c.message << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // Checked after each case, so a failure names the option that touched the save.
        EXPECT_EQ(readText(save), before) << c.message;
    }
    // The case without HOME runs from inside the temporary folder, so a data folder created
    // relative to the current one would show up here.
    EXPECT_FALSE(std::filesystem::exists(dir.str(".local"))) << "no data folder under the current one";
    // The save subcommand must refuse an empty folder name just as the game does.
    auto r = runTamago({"save", "show", "--data-dir", ""});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("--data-dir expects a folder"), std::string::npos) << r.output;
    // The counterpart to the refusals: the trace goes to the data folder's parent, which must stay
    // allowed.
    r = runTamago({"--headless", "--frames", "2", "--data-dir", data, "--trace", dir.str("t.jsonl")});
    EXPECT_EQ(r.exitCode, 0) << "a trace beside the data folder is fine: " << r.output;
}

TEST(ShellOptions, DeviceShapeSetsTheScreenAndTheSafeAreaTheSceneSees) {
    TempFolder dir;
    auto r = runTamago({"--headless", "--device", "phone-notch", "--frames", "2", "--dump-at", "2", "--out",
                        dir.str("out"), "--data-dir", dir.str("data")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(dir.str("out/scene-2.json"));
    const auto dump = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(dump["screen"], nlohmann::json::array({1125, 2436}));
    // The scene measures from the bottom edge, while --device list prints the distance from the
    // top. A top inset of 132 and a height of 2202 leave 2436 - 132 - 2202 = 102 below.
    EXPECT_EQ(dump["safeArea"], nlohmann::json::array({0, 102, 1125, 2202}));
    // The title's panels follow the safe area: anchors (0, 102/2436) to (1, 2304/2436).
    int found = 0;
    for (const auto& o : dump["objects"])
        if (o["path"] == "TitleCanvas/SafeArea") {
            ++found;
            const auto& rect = o["rect"];
            // The dumped rectangle measures from the top: the upper anchor sits at 102 + 2202 =
            // 2304, which leaves 2436 - 2304 = 132 above it.
            EXPECT_NEAR(rect[1].get<double>(), 2436 - 2304, 0.5) << "top edge below the notch";
            EXPECT_NEAR(rect[3].get<double>(), 2202, 0.5);
        }
    // Proves that the checks inside the loop ran, and that the path names a single object.
    EXPECT_EQ(found, 1);
}

TEST(ShellOptions, AdsOutcomeReachesTheSimulatedNetwork) {
    // nofill and fail both end in a failed load and differ only in the number, so the number is
    // part of the expected text.
    for (const auto& [mode, entry] : std::vector<std::pair<std::string, std::string>>{
             {"fill", "rewarded:loaded"}, {"nofill", "rewarded:fail 3"}, {"fail", "rewarded:fail 2"}}) {
        // A new folder for each mode keeps saved data and traces from carrying over to the next.
        TempFolder dir;
        auto r = runTamago({"--headless", "--ads", mode, "--frames", "2", "--trace", dir.str("t.jsonl"),
                            "--data-dir", dir.str("data")});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto trace = readTrace(dir.str("t.jsonl"));
        ASSERT_FALSE(trace.empty());
        // The outcome must already stand in the first frame's record, and the search covers the
        // whole "ads" value wherever the entry sits in it.
        EXPECT_NE(trace[0]["ads"].dump().find(entry), std::string::npos) << mode << ": " << trace[0].dump();
    }
}

}  // namespace
}  // namespace tamago::e2e
