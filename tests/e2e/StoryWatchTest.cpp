// The story scene's watch on its script: a saved change is assembled again, an include's change too,
// and a broken save reports its position while the last good script stays what the scene has.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/Engine.h"
#include "engine/gui/GuiPass.h"
#include "lib/core/QabLib_Host.h"
#include "lib/script/QabExLib_Adventure.h"
#include "samples/story/StoryDemo.h"
#include "samples/story/StoryWatch.h"
#include "samples/story/watch/StoryAssembler.h"
#include "tools/evasm/src/Evasm.h"

namespace tamago::e2e {
namespace {

namespace fs = std::filesystem;

class StoryWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("story_watch_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        installStoryAssembler();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes a file and moves its time on, as a save a moment later would.
    void save(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::trunc) << text;
        saves_ += 2;
        fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::seconds(saves_));
    }
    StoryWatch::Result frames(StoryWatch& w, int n) {
        StoryWatch::Result last = StoryWatch::Result::None;
        for (int i = 0; i < n; ++i)
            if (const auto r = w.poll(); r != StoryWatch::Result::None) last = r;
        return last;
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
    int saves_ = 0;
};

TEST_F(StoryWatchTest, ASavedChangeIsAssembledWithinTheNextLook) {
    save("names.evh", ".const EGG 1\n");
    save("s.evs", ".include \"names.evh\"\neventer \"main\"\n    wait EGG\n");
    StoryWatch w;
    ASSERT_TRUE(w.begin(path("s.evs")));
    EXPECT_EQ(frames(w, 3 * StoryWatch::kPollFrames), StoryWatch::Result::None) << "nothing changed";

    struct Step {
        const char* what;
        const char* file;
        const char* text;
        StoryWatch::Result result;
        const char* error;  // part of the error, for a failed one
    };
    const Step steps[] = {
        {"the script", "s.evs", ".include \"names.evh\"\neventer \"main\"\n    wait 7\n",
         StoryWatch::Result::Reloaded, ""},
        {"a broken save", "s.evs", ".include \"names.evh\"\neventer \"main\"\n    talk \"\", \"%q\"\n",
         StoryWatch::Result::Failed, "s.evs:3:15: unknown markup tag '%q'"},
        {"the mend", "s.evs", ".include \"names.evh\"\neventer \"main\"\n    wait EGG\n",
         StoryWatch::Result::Reloaded, ""},
        {"the included names", "names.evh", ".const EGG 2\n", StoryWatch::Result::Reloaded, ""},
    };
    for (const Step& s : steps) {
        save(s.file, s.text);
        EXPECT_EQ(frames(w, StoryWatch::kPollFrames), s.result) << s.what;
        if (s.result == StoryWatch::Result::Failed) {
            EXPECT_NE(w.error.find(s.error), std::string::npos) << s.what << ": " << w.error;
            continue;
        }
        // What the watch hands over is what the assembler makes of the saved files.
        evasm::AssembleOptions o;
        o.fileName = path("s.evs");
        o.readFile = [](const std::string& p) -> std::optional<std::string> {
            std::ifstream in(p);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        std::ifstream in(path("s.evs"));
        const auto expected = evasm::assemble(std::string(std::istreambuf_iterator<char>(in), {}), o);
        ASSERT_FALSE(expected.error);
        EXPECT_EQ(w.bytes, expected.bytes) << s.what;
        EXPECT_EQ(w.lineMap, expected.lineMap) << s.what;
    }
}

TEST_F(StoryWatchTest, TheSourceIsFoundThroughTheLineMap) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"evasm line map\n0 0 /src/story.evs:11\n", "/src/story.evs"},
        {"evasm line map\n0 0 C:/src/a b.evs:3\n", "C:/src/a b.evs"},
        {"evasm line map\n", std::nullopt},
        {"something else\n0 0 x.evs:1\n", std::nullopt},
        {"evasm line map\n0 0 -:4\n", std::nullopt},
    };
    for (const auto& [map, source] : cases) EXPECT_EQ(StoryWatch::sourceOfLineMap(map), source) << map;
}

// The story scene itself, in this process: a reload goes on at the command that was playing, inside
// a called block, and the block still returns to its caller; variables and flags are kept.
TEST(StoryReload, GoesOnAtTheCommandPlayingWithItsCallStack) {
    const fs::path data = fs::temp_directory_path() / ("story_reload_" + std::to_string(::getpid()));
    Engine engine(EngineConfig{TAMAGO_RESOURCES_DIR, data}, nullptr);
    const GuiHandle gui = installGui(engine);
    SceneObject& o = engine.createObject("StoryDemo");
    o.add<QabLib_Host>();
    StoryDemo& demo = o.add<StoryDemo>();
    demo.script = "story.ev";
    for (int i = 0; i < 3; ++i) engine.runFrame();
    QabExLib_Adventure& s = demo.adventure();

    const std::string source = std::string(TAMAGO_SOURCE_DIR) + "/assets/events/story/story.evs";
    auto readText = [](const std::string& p) -> std::optional<std::string> {
        std::ifstream f(p, std::ios::binary);
        if (!f) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const std::string text = *readText(source);
    evasm::AssembleOptions options;
    options.fileName = source;
    options.readFile = readText;
    std::string failure;
    options.characters = *evasm::loadCharacterFolder(StoryWatch::charactersOf(source), failure);
    // The source line of a text, counted from 1.
    auto lineOf = [](const std::string& t, const std::string& what) {
        const size_t at = t.find(what);
        return at == std::string::npos ? -1 : int(std::count(t.begin(), t.begin() + long(at), '\n')) + 1;
    };
    // The code offset of the command at a source line of an assembled script.
    auto offsetOf = [&](const evasm::AssembleResult& r, int line) {
        std::istringstream in(r.lineMap);
        std::string row;
        const std::string tail = ":" + std::to_string(line);
        while (std::getline(in, row))
            if (row.starts_with("0 ") && row.ends_with(tail)) return std::stoi(row.substr(2));
        return -1;
    };
    const std::string playing = "    scale_bg 0, 0, 0, 640, 560";  // in the block "kitchen"
    const std::string caller = "    call_block kitchen, 0";
    struct Case {
        const char* what;
        std::string before, edit;  // the edit is put in front of `before`
    };
    const Case cases[] = {
        {"the same script", caller, ""},
        {"a command added above the call", caller, "    wait 1\n"},
        {"a command added in another block", "    back_block", "    wait 1\n"},
        {"a command added in the block above the one playing", playing, "    wait 1\n"},
    };
    const auto original = evasm::assemble(text, options);
    ASSERT_FALSE(original.error) << original.error->text();
    for (const Case& c : cases) {
        // Stand inside the called block, with the call's return on the stack.
        demo.reloadScript(original.bytes, original.lineMap);
        const int playLine = lineOf(text, playing + "\n"), callLine = lineOf(text, caller);
        s.readPosition[0] = offsetOf(original, playLine);
        s.subBlockDeep[0] = 1;
        s.backupAddressFromSubEvent[0][0] = offsetOf(original, callLine + 1);
        s.t[20] = 7;
        s.ef[0] |= 1 << 5;

        std::string edited = text;
        edited.insert(edited.find(c.before + "\n"), c.edit);
        const auto r = evasm::assemble(edited, options);
        ASSERT_FALSE(r.error) << r.error->text();
        demo.reloadScript(r.bytes, r.lineMap);
        ASSERT_TRUE(s.isEventActive[0]) << c.what;
        EXPECT_EQ(s.sourceOf(0, s.readPosition[0]),
                  source + ":" + std::to_string(lineOf(edited, playing + "\n")))
            << c.what;
        ASSERT_EQ(s.getDeep(0), 1) << c.what;
        EXPECT_EQ(s.sourceOf(0, s.backupAddressFromSubEvent[0][0]),
                  source + ":" + std::to_string(lineOf(edited, caller) + 1))
            << c.what << ": the block returns to the command after its call";
        EXPECT_EQ(s.t[20], 7) << c.what;
        EXPECT_TRUE(s.ef[0] & (1 << 5)) << c.what;
        // Played on: the block ends and the eventer is back in its caller.
        for (int i = 0; i < 3 && s.getDeep(0) > 0; ++i) engine.runFrame();
        EXPECT_EQ(s.getDeep(0), 0) << c.what;
        EXPECT_EQ(s.lastScriptError, "") << c.what;
        EXPECT_GT(s.readPosition[0], offsetOf(r, lineOf(edited, caller))) << c.what;
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}

}  // namespace
}  // namespace tamago::e2e
