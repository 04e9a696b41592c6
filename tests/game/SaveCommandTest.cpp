// `tamago save show|set`: in-process through runSaveCommand, and end to end through the built program.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/SaveCommand.h"
#include "game/progress/EggDishFlags.h"
#include "tests/game/GameTestSupport.h"

namespace tamago {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// The braced return in run() fills these by position, so the exit code must stay first, then
// standard output, then standard error.
struct Outcome {
    int code;
    std::string out, err;
};

class SaveCommandTest : public ::testing::Test {
  protected:
    // Only the resources folder is prepared. The data folder is left unmade, so a test can tell
    // whether a command created it.
    void SetUp() override { testing::writeSettings(res()); }
    fs::path res() const { return tmp.path() / "res"; }
    fs::path data() const { return tmp.path() / "data"; }

    // Runs one command in this process and hands back its exit code and output. The two folder
    // options go after the test's own words; pass false when the test names its folders itself or
    // wants the argument list exactly as written.
    Outcome run(std::vector<std::string> args, bool withFolders = true) {
        if (withFolders)
            args.insert(args.end(), {"--data-dir", data().string(), "--resources", res().string()});
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = runSaveCommand(args, fs::path("/nonexistent/tamago"));
        // Reading a captured stream also ends its capture. Both must end before the next run(),
        // because gtest allows one capture of a stream at a time and aborts on a second.
        std::string out = ::testing::internal::GetCapturedStdout();
        return {code, out, ::testing::internal::GetCapturedStderr()};
    }

    // Both folders lie under this one, so files that tests put directly in it, such as
    // carried.sav, are outside the data folder.
    testing::TempDir tmp;
};

// `show` changes nothing on disk: on a fresh folder it makes neither the folder nor the save; on a
// damaged save it keeps no copy and removes no temporary; `set` then does both.
TEST_F(SaveCommandTest, ShowChangesNothingOnDisk) {
    Outcome r = run({"show"});
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path file = data() / "savedataa.sav";
    EXPECT_EQ(r.out, "best score: 0\nunlocked dishes: none\nsave file: " + file.string() + " (none yet)\n");
    EXPECT_FALSE(fs::exists(data()));

    // 8192 bytes is the length of a real save, so it is the contents and not the size that mark
    // this one as damaged.
    testing::writeFile(file, Bytes(8192, 0x3C));
    testing::writeFile(data() / ".savedataa.sav.k3Jd9Q", Bytes(10, 1));
    r = run({"show"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("damaged: it holds bytes that no save writes; show changes nothing"),
              std::string::npos)
        << r.out;
    // The two entries are the save and the temporary written above. A copy kept by `show` would
    // make three, a removed temporary would leave one.
    EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 2)
        << "nothing added or removed";
    r = run({"set", "--best", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The damaged bytes must survive whole under the new name, although `set` has by now written a
    // save of its own.
    EXPECT_EQ(testing::readFile(data() / "savedataa.sav.damaged"), Bytes(8192, 0x3C));
    EXPECT_FALSE(fs::exists(data() / ".savedataa.sav.k3Jd9Q"));
}

TEST_F(SaveCommandTest, SetWritesWhatTheGameReads) {
    Outcome r = run({"set", "--best", "1234", "--unlock", "0,41,7"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The save is encrypted on disk, so it is turned back into plain bytes before its fields can
    // be compared.
    const Bytes plain = testing::aes(testing::readFile(data() / "savedataa.sav"), false);
    // The score fills the first four bytes, highest byte first: 1234 is 0x04D2, since 4 * 256 +
    // 210 = 1234.
    EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + 4),
              (std::vector<uint8_t>{0, 0, 0x04, 0xD2}));

    // With only --lock given, the score and the other dishes must stay: dishes 0, 41 and 7 become
    // 0 and 41, and 1234 is still the best score.
    r = run({"set", "--lock", "7"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = run({"show"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("best score: 1234\nunlocked dishes: 0 41\n"), std::string::npos) << r.out;
}

TEST_F(SaveCommandTest, BadArgumentsAreRefusedWithAMessage) {
    const std::string past = std::to_string(kEggDishCount);  // the first number past the dishes' table
    // Each message is a piece of the expected error text, so the wording around it may change
    // freely. In the list "1," + past the first number is good, which shows that a bad one is
    // found and named further along too.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "show or set"},
        {{"wipe"}, "unknown action"},
        {{"set"}, "needs --best, --unlock or --lock"},
        {{"set", "--best", "100000"}, "--best takes a score"},
        {{"set", "--best", "-1"}, "--best takes a score"},
        {{"set", "--best", "12x"}, "--best takes a score"},
        {{"set", "--best"}, "needs a value"},
        {{"set", "--unlock", "1," + past}, "\"" + past + "\" is not a dish number"},
        {{"set", "--unlock", "1,,2"}, "\"\" is not a dish number"},
        {{"set", "--unlock", "3", "--lock", "3"}, "both --unlock and --lock"},
        {{"show", "--best", "3"}, "unknown option \"--best\""},
        {{"show", "--colour"}, "unknown option"},
    };
    for (const auto& c : cases) {
        // The folder options are left out here. Otherwise `{}` would not be an empty command, and
        // the bare --best would be followed by --data-dir, which could pass for its value.
        const Outcome r = run(c.args, false);
        EXPECT_NE(r.code, 0) << ::testing::PrintToString(c.args);
        EXPECT_NE(r.err.find(c.message), std::string::npos)
            << ::testing::PrintToString(c.args) << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(data())) << "nothing is touched on bad arguments";
}

TEST_F(SaveCommandTest, UnusableFolderOrMissingSettingsFail) {
    // A plain file stands where a parent folder is needed, so the data folder below it cannot be
    // created, whatever rights the test runs with.
    testing::writeFile(tmp.path() / "blocker", {'x'});
    Outcome r =
        run({"show", "--data-dir", (tmp.path() / "blocker" / "data").string(), "--resources", res().string()},
            false);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot use the data folder"), std::string::npos) << r.err;

    r = run({"show", "--data-dir", data().string(), "--resources", (tmp.path() / "nothing").string()}, false);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("settings/build.json"), std::string::npos) << r.err;
    // The pass phrase must not turn up in an error message that users may copy elsewhere.
    EXPECT_EQ(r.err.find(testing::kPassPhrase), std::string::npos);
}

// The built program, when this build has it.
std::pair<int, std::string> runProgram(const std::string& args) {
    // The text goes through a shell, so callers must quote their paths. Errors are merged into the
    // normal output, and a failed check can then print both.
    const std::string command = std::string(TAMAGO_BINARY_DIR) + "/tamago save " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buf[256];
    while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
    // Closing the pipe waits for the program to end and gives its wait status, not its exit code;
    // the next line extracts the code. A pipe that never opened gives -1, and so does any end that
    // was not a normal exit.
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(SaveCommandTest, ProgramShowsAndSetsTheSave) {
    if (!fs::exists(fs::path(TAMAGO_BINARY_DIR) / "tamago"))
        GTEST_SKIP() << "the tamago program is not built here";
    // The single quotes keep a path with spaces together as one argument in the shell.
    const std::string folders = "--data-dir '" + data().string() + "' --resources '" + res().string() + "'";
    auto [code, out] = runProgram("show " + folders);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("best score: 0\nunlocked dishes: none\n"), std::string::npos) << out;

    std::tie(code, out) = runProgram("set --best 321 --unlock 2,5 " + folders);
    ASSERT_EQ(code, 0) << out;
    std::tie(code, out) = runProgram("show " + folders);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(
        out.find("best score: 321\nunlocked dishes: 2 5\nsave file: " + (data() / "savedataa.sav").string()),
        std::string::npos)
        << out;

    // Bad usage ends with 2, while the unusable folder and the refused imports in these tests end
    // with 1.
    std::tie(code, out) = runProgram("set --best lots " + folders);
    EXPECT_EQ(code, 2) << out;
}

// A save carried to another device and back: export writes the save's own 8192 bytes outside the data
// folder; import takes them as the progress and keeps the save it replaced as the previous generation.
TEST_F(SaveCommandTest, ExportAndImportCarryTheSaveWhole) {
    ASSERT_EQ(run({"set", "--best", "1234", "--unlock", "3,41"}).code, 0);
    const fs::path file = data() / "savedataa.sav", carried = tmp.path() / "carried.sav";
    Outcome r = run({"export", carried.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(testing::readFile(carried), testing::readFile(file));

    // The progress is moved away from the exported one, so the import has something different to
    // replace: score 5 and no dishes against 1234 with 3 and 41.
    ASSERT_EQ(run({"set", "--best", "5", "--lock", "3,41"}).code, 0);
    // Read before the import, which overwrites this file.
    const Bytes replaced = testing::readFile(file);
    r = run({"import", carried.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("best score: 1234\nunlocked dishes: 3 41\n"), std::string::npos) << r.out;
    EXPECT_EQ(testing::readFile(file), testing::readFile(carried));
    EXPECT_EQ(testing::readFile(data() / "savedataa.sav.previous"), replaced);

    // The target is the live save itself. Export refuses it as bad usage, with 2.
    r = run({"export", (data() / "savedataa.sav").string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("lies in the data folder"), std::string::npos) << r.err;
}

// What is not a whole save of this game is refused with one line, and nothing in the data folder
// changes.
TEST_F(SaveCommandTest, ImportRefusesWhatIsNotAWholeSave) {
    ASSERT_EQ(run({"set", "--best", "77"}).code, 0);
    const fs::path carried = tmp.path() / "carried.sav";
    ASSERT_EQ(run({"export", carried.string()}).code, 0);
    // One bit changes and the length stays 8192, so only a check of the contents can notice it.
    Bytes flipped = testing::readFile(carried);
    flipped[3000] ^= 0x10;
    const struct {
        const char* what;
        std::optional<Bytes> bytes;  // none: a folder in its place
        const char* told;
    } cases[] = {
        {"an empty file", Bytes{},
         "is not a save of this game, or is damaged (it is 0 bytes long, not 8192)"},
        {"a short file", Bytes(100, 7), "(it is 100 bytes long, not 8192"},
        {"noise", Bytes(8192, 0x5A), "(it holds bytes that no save writes)"},
        {"one flipped byte", flipped, "(it holds bytes that no save writes)"},
        {"a folder", std::nullopt, "it is a folder, not a file"},
    };
    for (const auto& c : cases) {
        const fs::path bad = tmp.path() / "bad.sav";
        // The same path serves every case and may hold a file or a folder from the last one, so it
        // is cleared either way.
        fs::remove_all(bad);
        if (c.bytes)
            testing::writeFile(bad, *c.bytes);
        else
            fs::create_directories(bad);
        // Names and bytes are both recorded, so an extra file such as a .damaged copy shows up
        // just as a changed save does.
        std::map<std::string, Bytes> before;
        for (const auto& e : fs::directory_iterator(data()))
            before[e.path().string()] = testing::readFile(e.path());
        const Outcome r = run({"import", bad.string()});
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.err.find(c.told), std::string::npos) << c.what << ": " << r.err;
        std::map<std::string, Bytes> after;
        for (const auto& e : fs::directory_iterator(data()))
            after[e.path().string()] = testing::readFile(e.path());
        EXPECT_EQ(after, before) << c.what << ": nothing changes";
    }
}

// A data folder that is a link to nothing is said as such, by `show` as by `set`.
TEST_F(SaveCommandTest, ADanglingDataFolderLinkIsSaidPlainly) {
    fs::create_directories(data().parent_path());
    fs::create_symlink(tmp.path() / "gone", data());
    for (const char* verb : {"show", "set"}) {
        std::vector<std::string> args = {verb};
        // `set` with no option is refused for that reason alone, so it needs one to get as far as
        // the folder.
        if (std::string(verb) == "set") args.insert(args.end(), {"--best", "1"});
        const Outcome r = run(args);
        EXPECT_EQ(r.code, 1) << verb;
        EXPECT_NE(r.err.find("it is a link to " + (tmp.path() / "gone").string() + ", which does not exist"),
                  std::string::npos)
            << verb << ": " << r.err;
        // Creating the folder through the link would make its target appear; neither command may
        // do that.
        EXPECT_FALSE(fs::exists(tmp.path() / "gone")) << verb;
    }
}

}  // namespace
}  // namespace tamago
