// Save and load in the story scene: a place saved mid-story loads, after a restart, to the same
// screen; a damaged slot is refused on screen; the persistent (player) variables survive restarts.
#include <filesystem>
#include <fstream>

#include "engine/Files.h"
#include "platform/sdl/SdlImageCodec.h"
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

namespace fs = std::filesystem;

// Each constant is the "x y" text that goes straight after "tap " in a line of the input file.
constexpr const char* kSave = "50 105";  // the buttons in window pixels
constexpr const char* kLoad = "145 105";
constexpr const char* kSlot = "215 105";

// Holds no value when the file can't be read, so the caller must check before it looks at pixels.
std::optional<Image> shot(const fs::path& png) {
    const auto bytes = readFileBytes(png);
    return bytes ? SdlImageCodec().decode(*bytes) : std::nullopt;
}

// The runs build on each other through one data folder: save to slot 1, save elsewhere to slot 2,
// load slot 1 in a fresh process, then load from files written by hand. Their order matters.
TEST(StorySave, APlaceSavedMidStoryLoadsToTheSameScreenAfterARestart) {
    TempFolder dir;
    // Three lines read, then saved; the screen one frame later.
    std::ofstream(dir.str("save.txt"))
        << "at 60 tap 270 600\nat 120 tap 270 600\nat 180 tap 270 600\nat 260 tap " << kSave << "\n";
    std::ofstream(dir.str("load.txt")) << "at 40 tap " << kLoad << "\n";
    // The screenshot is of the last frame, and frames count from 0: a run of 262 frames leaves
    // frame_000261.png.
    auto play = [&](const std::string& name, const std::string& input, int frames) {
        return runTraced(
            dir, name, frames,
            {"--scene", "story_demo", "--lang", "ja", "--input", dir.str(input), "--data-dir",
             dir.str("data"), "--screenshot-at", std::to_string(frames - 1), "--out", dir.str(name)});
    };
    const auto saved = play("saved", "save.txt", 262);
    ASSERT_EQ(saved.result.exitCode, 0) << saved.result.output;
    // Another place in slot 2 (the number beside LOAD chooses it) leaves slot 1 as it was.
    std::ofstream(dir.str("slot2.txt")) << "at 30 tap " << kSlot << "\nat 40 tap " << kSave << "\n";
    // The slot tap at frame 30 has to come before the save tap at 40, or the save would land in
    // slot 1 and replace the place compared below.
    const auto other = play("other", "slot2.txt", 42);
    ASSERT_EQ(other.result.exitCode, 0) << other.result.output;
    EXPECT_EQ(other.trace[41]["story.slot"], 2);
    {
        const auto bytes = readFileBytes(dir.path() / "data/story_saves.json");
        ASSERT_TRUE(bytes);
        const auto saves = nlohmann::json::parse(bytes->begin(), bytes->end());
        ASSERT_TRUE(saves.contains("slot1") && saves.contains("slot2"));
        // The first save follows three taps through the story and the second follows none, so
        // equal places would mean that one save had overwritten the other.
        EXPECT_NE(saves["slot1"]["at"], saves["slot2"]["at"]);
    }
    // A new run that loads at once, from the story's first line.
    const auto loaded = play("loaded", "load.txt", 42);
    ASSERT_EQ(loaded.result.exitCode, 0) << loaded.result.output;
    EXPECT_EQ(loaded.trace[41]["story.error"], "");
    const auto a = shot(dir.path() / "saved/frame_000261.png");
    const auto b = shot(dir.path() / "loaded/frame_000041.png");
    ASSERT_TRUE(a && b);
    // The loop reads both images at the coordinates of the first, so the sizes must match before
    // it runs.
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    // Counts colour channels, not pixels: one wrong pixel can add up to 3. The fourth channel is
    // left out.
    int differ = 0;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            for (int c = 0; c < 3; ++c) differ += a->at(x, y)[c] != b->at(x, y)[c];
    EXPECT_EQ(differ, 0) << "the loaded screen is the saved one";

    // A slot that was tampered with is refused with its file named, and the story goes on as it was.
    struct Case {
        const char* name;
        // One member of the save file's JSON object; the braces are added when the file is
        // written.
        const char* slot;
    };
    const Case cases[] = {
        {"NotAnObject", R"("slot1": 3)"},
        {"OtherScript", R"("slot1": {"script": "other.ev"})"},
        {"ShortArrays",
         R"("slot1": {"script": "story.ev", "at": 0, "t": [1], "p": [], "ef": [], "mode": []})"},
    };
    for (const Case& c : cases) {
        // Replaces the whole file, slot 2 included. The temporary stream closes at the end of the
        // statement, so the text is on disk before the run starts.
        std::ofstream(dir.str("data/story_saves.json"), std::ios::trunc) << "{" << c.slot << "}\n";
        const auto r = play(std::string("bad") + c.name, "load.txt", 60);
        ASSERT_EQ(r.result.exitCode, 0) << c.name << r.result.output;
        const std::string shown = r.trace.back()["story.error"].get<std::string>();
        // A slot holding the number 3 is expected to count as empty, without a message; the other
        // two cases are objects with wrong contents and must be reported.
        if (std::string(c.name) == "NotAnObject") {
            EXPECT_EQ(shown, "") << "no slot: nothing to load";
        } else {
            EXPECT_NE(shown.find("story_saves.json: slot 1 is damaged"), std::string::npos)
                << c.name << shown;
        }
        EXPECT_EQ(r.trace.back()["story.title"], "たまご") << c.name << ": the story plays on";
    }
}

TEST(StorySave, PlayerVariablesSurviveARestart) {
    TempFolder dir;
    const fs::path res = dir.path() / "resources";
    // A script and a scene are added below, so the test works on its own copy of the resources.
    fs::copy(TAMAGO_RESOURCES_DIR, res, fs::copy_options::recursive);
    std::ofstream(dir.str("count.evs"))
        << "eventer \"main\"\n    add_player 0, 1, 0, 100\n    talk \"\", \"x%w\"\n";
    const std::string evasm = shellQuote(std::string(TAMAGO_BINARY_DIR) + "/evasm");
    ASSERT_EQ(std::system((evasm + " " + shellQuote(dir.str("count.evs")) + " " +
                           shellQuote((res / "bin/count.ev").string()))
                              .c_str()),
              0);
    std::ifstream in(res / "scenes/story_demo.json");
    std::string scene(std::istreambuf_iterator<char>(in), {});
    // The 12 is the length of the text searched for, which must stand in the scene file with
    // exactly this spacing: otherwise find gives npos and replace throws.
    scene.replace(scene.find("\"script\": \"\""), 12, "\"script\": \"count.ev\"");
    std::ofstream(res / "scenes/count.json") << scene;
    // Each run is a new process on the same data folder and adds 1 to player variable 0, so run 3
    // must find the 2 left by run 2 and store 3.
    for (int run = 1; run <= 3; ++run) {
        const auto r =
            runTraced(dir, "run" + std::to_string(run), 20,
                      {"--scene", "count", "--resources", res.string(), "--data-dir", dir.str("data")});
        ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
        // No run here taps the save button, so the file must be written without it.
        const auto bytes = readFileBytes(dir.path() / "data/story_saves.json");
        ASSERT_TRUE(bytes) << run;
        const auto saves = nlohmann::json::parse(bytes->begin(), bytes->end());
        EXPECT_EQ(saves["persistent"][0], run) << "the count of runs, kept across restarts";
    }
}

}  // namespace
}  // namespace tamago::e2e
