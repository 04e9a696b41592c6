// The title screen end to end: headless runs of the real program checked through the trace and the
// scene dump (logo and music on a first and a later visit, the egg by best score, the banner, the
// options sliders and the stored volumes, the quit dialog and the ways to the next scenes).
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// 540 × 960 window: canvas scale 0.84375, canvas centre at (270, 480).
std::string at(int frame, const char* what, float cx, float cy) {
    // The canvas y axis points up and the window's points down, so cy is subtracted: a button at
    // canvas (0, -345) is tapped at window (270, 771.09), below the centre.
    const float x = 270 + cx * 0.84375f, y = 480 - cy * 0.84375f;
    // Each call ends its line with a newline, so several results can be joined with + into one
    // input script.
    return "at " + std::to_string(frame) + " " + what + " " + std::to_string(x) + " " + std::to_string(y) +
           "\n";
}

// Each test works in its own temporary folder. Runs within one test share its data folder, so a
// volume or a best score stored there before a run is what the program finds when it starts.
class TitleRun : public ::testing::Test {
  protected:
    // The built resources with a stand-in round scene, so the start button has somewhere to go.
    std::string resources() {
        const fs::path root = dir.path() / "res";
        fs::create_directories(root / "scenes");
        // Everything but the scenes is linked as a whole. The scenes folder is made as a real
        // directory, so a file can be added to it without writing through a link into the built
        // resources.
        for (const auto& e : fs::directory_iterator(TAMAGO_RESOURCES_DIR))
            if (e.path().filename() != "scenes")
                fs::create_directory_symlink(e.path(), root / e.path().filename());
        for (const auto& e : fs::directory_iterator(fs::path(TAMAGO_RESOURCES_DIR) / "scenes"))
            fs::create_symlink(e.path(), root / "scenes" / e.path().filename());
        if (!fs::exists(root / "scenes/game_main.json"))
            dir.write("res/scenes/game_main.json", R"({"objects": [{"prefab": "ManagerObject"}]})");
        return root.string();
    }

    // Starts the program once and replaces `trace` with the records of that run. The trace is read
    // whatever the exit code was, so tests assert the exit code before they look at it.
    RunResult run(int frames, const std::string& input, const std::vector<int>& dumps = {},
                  std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--headless",
                                         "--frames",
                                         std::to_string(frames),
                                         "--trace",
                                         dir.str("t.jsonl"),
                                         "--data-dir",
                                         dir.str("data"),
                                         "--out",
                                         dir.str("out"),
                                         "--resources",
                                         res};
        if (!input.empty()) {
            dir.write("in.txt", input);
            args.insert(args.end(), {"--input", dir.str("in.txt")});
        }
        // Frames are passed as one comma-separated argument: {100, 240} becomes "100,240". dump()
        // can read just the frames asked for here, because the scene is written while the program
        // runs.
        if (!dumps.empty()) {
            std::string list;
            for (int f : dumps) list += (list.empty() ? "" : ",") + std::to_string(f);
            args.insert(args.end(), {"--dump-at", list});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = runTamago(args);
        trace = readTrace(dir.str("t.jsonl"));
        return r;
    }

    // Parsing is done with exceptions off, so a missing or malformed dump gives a discarded value
    // instead of throwing out of the test.
    json dump(int frame) {
        std::ifstream in(dir.str("out/scene-" + std::to_string(frame) + ".json"));
        json j = json::parse(in, nullptr, false);
        return j;
    }
    // The returned pointer leads into `d`, so the dump must outlive it. A dump made inside an
    // EXPECT lasts for that one check; keep it in a variable to use the pointer later.
    static const json* object(const json& d, const std::string& path) {
        for (const auto& o : d["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    // Gives the first component of that kind, or null when either the object or the component is
    // absent.
    static const json* component(const json& d, const std::string& path, const std::string& kind) {
        if (const json* o = object(d, path))
            for (const auto& c : (*o)["components"])
                if (c["kind"] == kind) return &c;
        return nullptr;
    }
    // A path that is not in the dump counts as inactive, the same as an object that is switched
    // off.
    static bool activeSelf(const json& d, const std::string& path) {
        const json* o = object(d, path);
        return o && (*o)["activeSelf"].get<bool>();
    }
    // Frames (1-based) whose record lists `value` under `key`.
    std::vector<int> framesWith(const std::string& key, const std::string& value) const {
        // A frame is added for every matching entry, so a value listed twice in one record gives
        // its frame twice. Comparing the whole list with {3} therefore proves both the frame and
        // that it happened once in the run.
        std::vector<int> out;
        for (const auto& line : trace)
            if (line.contains(key))
                for (const auto& v : line[key])
                    if (v == value) out.push_back(line["frame"].get<int>());
        return out;
    }

    TempFolder dir;
    // Member initialisers run in declaration order and resources() writes into `dir`, so `dir` has
    // to stay declared above this line.
    std::string res = resources();
    // One record per frame, counted from 0 while frames count from 1: trace[181] is frame 182.
    std::vector<json> trace;
};

TEST_F(TitleRun, FirstVisitShowsTheLogoForThreeSecondsThenTheMusicStarts) {
    auto r = run(250, "", {100, 240});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(trace.size(), 250u);
    EXPECT_EQ(trace[0]["scene"], "game_title") << "the program starts in the title without --scene";
    // The wait begins in the first step (1/60 s) and ends once more than 3 s have passed: frame 182.
    EXPECT_EQ(trace[180]["music"], "none");
    EXPECT_EQ(trace[181]["music"], "bgm01");
    EXPECT_GT(trace[181]["musicGain"].get<double>(), 0.99);
    EXPECT_EQ(framesWith("sounds", "bgm01"), std::vector<int>{182});
    const json early = dump(100), late = dump(240);
    EXPECT_TRUE(activeSelf(early, "AppStartCanvas"));
    EXPECT_FALSE(activeSelf(late, "AppStartCanvas")) << "the logo has faded and is switched off";
    EXPECT_EQ((*component(late, "AppStartCanvas", "Animator"))["ints"]["On"], 1);
    EXPECT_FALSE(activeSelf(late, "GameTitleController/TamagoWaku/Eggs/TamagoGold")) << "no best score yet";
    EXPECT_TRUE(activeSelf(late, "GameTitleController/TamagoWaku/Eggs/TamagoNormal"));
    EXPECT_EQ((*component(late, "GameTitleController/title_bg_new", "SpriteRenderer"))["sprite"],
              "title_bg_new");
    EXPECT_FALSE(activeSelf(late, "OptionCanvas/TextVersion"));
    // The banner shows on the third step of the visit, once.
    EXPECT_EQ(framesWith("ads", "banner:show"), std::vector<int>{3});
}

TEST_F(TitleRun, LaterVisitSkipsTheLogoAndStartsTheMusicAtOnce) {
    // Collection at 250 (a 0.5 s fade out, the load, a 0.5 s fade in), back to the title at 330.
    const std::string input =
        at(250, "tap", 0, -345) + "at 330 tap 270 840\n";  // the collection's back button
    // The frame of the return is read from the trace only after the run, but dumps must be ordered
    // before it. So a window of frames is dumped and the right one picked later; 32 frames from
    // the tap, as on the way out, would give 362.
    std::vector<int> dumps;
    for (int f = 355; f <= 375; ++f) dumps.push_back(f);
    auto r = run(380, input, dumps);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto collection = framesWith("sceneLoaded", "game_collection");
    ASSERT_EQ(collection.size(), 1u) << r.output;
    // The click lands with the release in frame 251; 30 fade steps of 1/60 s follow from frame 252,
    // the last requests the load, and frame 282 is the first of the new scene.
    EXPECT_EQ(collection[0], 282);
    // The scene the program starts in is recorded as a load too, so the return is the second
    // entry.
    const auto titles = framesWith("sceneLoaded", "game_title");
    ASSERT_EQ(titles.size(), 2u);
    const int back = titles[1];
    ASSERT_GE(back, 355);
    ASSERT_LE(back, 375);
    EXPECT_EQ(framesWith("sounds", "bgm01"), (std::vector<int>{182, back}))
        << "the music starts in the first step";
    const json first = dump(back);
    EXPECT_FALSE(activeSelf(first, "AppStartCanvas")) << "the logo is off from the first step";
    // The banner follows the same rule on both visits: the third step is frame 3 of the run, and
    // back + 2 when the visit starts at `back`.
    EXPECT_EQ(framesWith("ads", "banner:show"), (std::vector<int>{3, back + 2}));
    const json* managers = object(first, "ManagerObject");
    ASSERT_NE(managers, nullptr);
    std::vector<std::string> kinds;
    // The title scene is loaded twice in this run. A count of exactly 1 rules out a manager lost
    // on the way as well as a second copy added by the second load.
    for (const auto& c : (*managers)["components"]) kinds.push_back(c["kind"]);
    for (const char* k : {"ManagerObjectScript", "GameManager", "GameDataManager", "QabLib_Audio",
                          "SoundManager", "SceneChangeManager"})
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), k), 1)
            << k << ": the long-lived object keeps its managers";
    EXPECT_EQ(object(first, "ManagerObject/PromoManager")->at("components").size(), 2u);
}

TEST_F(TitleRun, GoldEggFromABestOfOneThousandPlainAtNineHundredNinetyNine) {
    for (int best : {999, 1000}) {
        // The score goes into the same data folder the run then uses, and the second pass of the
        // loop overwrites the first. 999 and 1000 lie on either side of the limit, and exactly one
        // egg is active for each.
        auto set = runTamago({"save", "set", "--best", std::to_string(best), "--data-dir", dir.str("data"),
                              "--resources", res});
        ASSERT_EQ(set.exitCode, 0) << set.output;
        auto r = run(3, "", {2});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const json d = dump(2);
        EXPECT_EQ(activeSelf(d, "GameTitleController/TamagoWaku/Eggs/TamagoGold"), best >= 1000) << best;
        EXPECT_EQ(activeSelf(d, "GameTitleController/TamagoWaku/Eggs/TamagoNormal"), best < 1000) << best;
    }
}

TEST_F(TitleRun, OptionsSlidersShowTheVolumesAndTheirNewValuesAreStored) {
    dir.write("data/prefs.json", R"({"BgmVolume": 40, "SeVolume": 100})");
    // Options at 250 (the round button at the upper right), the music slider dragged to 0.555, closed at 300.
    const float left = -220, width = 440;
    // The slider's track is 440 wide around canvas x 0, so 0.555 lies at -220 + 244.2 = 24.2.
    const float x = left + 0.555f * width;
    const std::string input = at(250, "tap", 250, 330) + at(270, "press", x, 90) + at(272, "release", x, 90) +
                              at(300, "tap", 0, -215);
    // The three dumps fall after the opening, after the release at 272 and after the closing tap
    // at 300.
    auto r = run(330, input, {265, 290, 325});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const json opened = dump(265);
    EXPECT_EQ((*component(opened, "OptionCanvas", "Animator"))["ints"]["On"], 1);
    EXPECT_NEAR((*component(opened, "OptionCanvas/Root/Panel/SliderBGM", "Slider"))["value"].get<double>(),
                0.4, 1e-6);
    EXPECT_NEAR((*component(opened, "OptionCanvas/Root/Panel/SliderSE", "Slider"))["value"].get<double>(),
                1.0, 1e-6);
    const json moved = dump(290);
    // One window pixel is 1 / (440 × 0.84375), about 0.0027 of the track, so the tolerance allows
    // for a position off by one pixel.
    EXPECT_NEAR((*component(moved, "OptionCanvas/Root/Panel/SliderBGM", "Slider"))["value"].get<double>(),
                0.555, 0.003);
    EXPECT_EQ((*component(dump(325), "OptionCanvas", "Animator"))["ints"]["On"], 0);
    std::ifstream in(dir.str("data/prefs.json"));
    const json prefs = json::parse(in, nullptr, false);
    // 0.555 makes 55.5 of 100, and the stored volume is 55: the fraction is dropped, not rounded
    // up to 56. The effects volume was not touched and keeps its 100.
    EXPECT_EQ(prefs["BgmVolume"], 55);
    EXPECT_EQ(prefs["SeVolume"], 100);
}

// The options window carries the save to another device and back: its export leaves the save's own
// bytes beside the data folder; its import takes such a file back (keeping the save it replaces as the
// previous generation) and refuses one that is not a whole save, changing nothing.
TEST_F(TitleRun, OptionsExportAndImportTheSaveBesideTheDataFolder) {
    const auto saveSet = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"save", "set"});
        args.insert(args.end(), {"--data-dir", dir.str("data"), "--resources", res});
        ASSERT_EQ(runTamago(args).exitCode, 0);
    };
    const auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string carried = dir.str("tamago-save.sav"), save = dir.str("data/savedataa.sav");
    // The trace's word on the import, and the best score the game holds after it.
    const auto importTraced = [&] {
        for (const auto& line : trace)
            if (line.contains("saveImport"))
                return line["saveImport"].get<std::string>() + " " + std::to_string(line["best"].get<int>());
        return std::string("none");
    };
    saveSet({"--best", "321", "--unlock", "4"});
    auto r = run(330, at(240, "tap", 250, 330) + at(300, "tap", -135, -395));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("the save is exported to " + carried), std::string::npos) << r.output;
    EXPECT_EQ(bytes(carried), bytes(save));
    EXPECT_EQ(bytes(carried).size(), 8192u);

    saveSet({"--best", "5", "--lock", "4"});
    const std::string replaced = bytes(save);
    r = run(330, at(240, "tap", 250, 330) + at(300, "tap", 135, -395));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("is imported"), std::string::npos) << r.output;
    EXPECT_EQ(importTraced(), "imported 321");
    EXPECT_EQ(bytes(save), bytes(carried));
    EXPECT_EQ(bytes(dir.str("data/savedataa.sav.previous")), replaced);

    dir.write("tamago-save.sav", std::string(8192, 'Z'));
    const std::string before = bytes(save);
    r = run(330, at(240, "tap", 250, 330) + at(300, "tap", 135, -395));
    EXPECT_NE(r.output.find("holds bytes that no save writes); nothing changed"), std::string::npos)
        << r.output;
    EXPECT_EQ(importTraced(), "refused 321");
    EXPECT_EQ(bytes(save), before);
}

TEST_F(TitleRun, BackKeyOpensTheQuitDialogWithTheRectangleAndNoClosesBoth) {
    const std::string input = "at 250 key escape\n" + at(290, "tap", 140, -300);
    auto r = run(320, input, {270, 315});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ((*component(dump(270), "AppQuitCanvas", "Animator"))["ints"]["On"], 1);
    EXPECT_TRUE(activeSelf(dump(270), "AppQuitCanvas/Root"));
    EXPECT_EQ(framesWith("ads", "rectangle:show"), std::vector<int>{250});
    // The key acts in its own frame, 250, but a tap acts on its release, one frame after the press
    // at 290.
    EXPECT_EQ(framesWith("ads", "rectangle:hide"), std::vector<int>{291});
    EXPECT_EQ((*component(dump(315), "AppQuitCanvas", "Animator"))["ints"]["On"], 0);
    EXPECT_FALSE(activeSelf(dump(315), "AppQuitCanvas/Root")) << "closed by its animation";
}

TEST_F(TitleRun, QuitDialogYesEndsTheProgram) {
    // 400 frames are only an upper limit here; the shorter trace shows that the answer ended the
    // run.
    auto r = run(400, "at 250 key escape\n" + at(290, "tap", -140, -300));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(trace.size(), 291u) << "the run ends in the frame of the confirming release";
}

TEST_F(TitleRun, StartLeadsToTheRoundAfterTheHalfSecondFade) {
    // The second tap hits the collection button at 260, inside the fade that began in frame 252,
    // so it must not replace the scene already chosen.
    auto r = run(300, at(250, "tap", 0, -215) + at(260, "tap", 0, -345));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(framesWith("sceneLoaded", "game_main"), std::vector<int>{282}) << "click in 251, 30 fade steps";
    EXPECT_TRUE(framesWith("sceneLoaded", "game_collection").empty())
        << "presses during the change do nothing";
}

}  // namespace
}  // namespace tamago::e2e
