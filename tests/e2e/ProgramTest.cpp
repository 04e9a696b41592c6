// The tamago program as a whole: the headless runner, its trace, and its command line.
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

TEST(Program, HeadlessProbeRunWritesOneTraceLinePerFrame) {
    TempFolder dir;
    auto r = runTamago({"--headless", "--scene", "engine_probe", "--frames", "120", "--trace",
                        dir.str("t.jsonl"), "--data-dir", dir.str("data")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto trace = readTrace(dir.str("t.jsonl"));
    ASSERT_EQ(trace.size(), 120u);
    for (size_t i = 0; i < trace.size(); ++i) {
        // Frames are numbered from 1 and the vector from 0, so trace[i] holds frame i + 1:
        // trace[30] below is frame 31.
        EXPECT_EQ(trace[i]["frame"], i + 1);
        EXPECT_FLOAT_EQ(trace[i]["timeScale"].get<float>(), 1.0f);
    }
    EXPECT_EQ(trace[0]["scene"], "engine_probe");
    // Frames 1 to 30 belong to the first probe scene, so frame 31 is the first one traced in the
    // other, and frame 61 is back in the first.
    EXPECT_EQ(trace[30]["scene"], "engine_probe_b") << "the probe switches scenes after 30 frames";
    EXPECT_EQ(trace[60]["scene"], "engine_probe");
    // The surviving manager started once; each scene's copy removed itself without further callbacks.
    int starts = 0, duplicates = 0;
    // Lines without probe events are skipped. Each comparison adds 0 or 1, so both counts cover
    // the whole run and not a single scene.
    for (auto& line : trace)
        if (line.contains("probe"))
            for (auto& e : line["probe"]) {
                starts += e == "manager:start";
                duplicates += e == "manager:duplicate";
            }
    EXPECT_EQ(starts, 1);
    // With a switch every 30 frames, 120 frames load four scenes, at frames 1, 31, 61 and 91. The
    // first load's manager survives, and the other three loads each bring a duplicate.
    EXPECT_EQ(duplicates, 3);
}

TEST(Program, InputScriptReachesTheEngine) {
    TempFolder dir;
    std::ofstream(dir.str("in.txt")) << "at 2 background\nat 3 foreground\nat 5 quit\n";
    auto r = runTamago({"--headless", "--scene", "engine_probe", "--frames", "50", "--input",
                        dir.str("in.txt"), "--trace", dir.str("t.jsonl"), "--data-dir", dir.str("data")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto trace = readTrace(dir.str("t.jsonl"));
    EXPECT_EQ(trace.size(), 5u) << "quit ends the run after frame 5";
    // The size check above lets the test go on when it fails. This one stops it, because trace[1]
    // and trace[2] are read next.
    ASSERT_GE(trace.size(), 3u);
    // Searching the dumped line finds the event whichever field holds it. Index 1 is frame 2, the
    // frame the script names for going to the background.
    EXPECT_NE(trace[1].dump().find("first:pause"), std::string::npos);
    EXPECT_NE(trace[2].dump().find("first:resume"), std::string::npos);
}

TEST(Program, BadOptionsGetOneClearErrorAndANonZeroExit) {
    TempFolder dir;
    std::ofstream(dir.str("bad.txt")) << "at 1 fly\n";
    // Each case pairs the arguments with a piece of the expected message, so the wording around
    // that piece stays free. In the arguments "\xff" is one raw byte, while "\\xff" in the message
    // is four printable characters. The valid UTF-8 in the --size case is expected back unchanged.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"--headless", "--frames"}, "option --frames needs a value"},
        {{"--headless", "--frames", "ten"}, "--frames expects a positive whole number"},
        {{"--headless", "--size", "12"}, "--size expects WIDTHxHEIGHT"},
        {{"--headless", "--safe-area", "0,0,10"}, "--safe-area expects X,Y,W,H"},
        {{"--headless", "--safe-area", "0,0,2000,10"}, "--safe-area must lie inside the screen size"},
        {{"--headless", "--lang", "xx"}, "--lang expects ja, zh-Hant, zh-Hans, zh or en"},
        {{"--headless", "--seed", "-3"}, "--seed expects a whole number"},
        {{"--headless", "--screenshot-every", "5"}, "screenshots need --out DIR"},
        {{"--headless", "--input", dir.str("missing.txt")}, "cannot read the input script"},
        {{"--headless", "--input", dir.str("bad.txt")}, "line 1: unknown event \"fly\""},
        {{"--headless", "--scene", "no_such_scene", "--data-dir", dir.str("d")},
         "scenes/no_such_scene.json: no such scene"},
        {{"--headless", "--scene", "../etc"}, "--scene expects a scene name"},
        // Broken bytes and control bytes reach the terminal escaped, never raw.
        {{"--headless", "--scene", "bad\xff\xc3(\x1b[2J", "--data-dir", dir.str("d")},
         "scenes/bad\\xff\\xc3(\\x1b[2J.json: no such scene"},
        {{"--headless", "--size", "\xe3\x81\x82x9"}, "not \"\xe3\x81\x82x9\""},
        {{"--audio-out", dir.str("a.wav")}, "--audio-out works with --headless only"},
        {{"--headless", "--scene", "engine_probe", "--frames", "3", "--data-dir", dir.str("d"), "--audio-out",
          dir.str("no-such-folder/a.wav")},
         "cannot write the audio file"},
    };
    for (auto& [args, message] : cases) {
        auto r = runTamago(args);
        EXPECT_NE(r.exitCode, 0) << args.front();
        // Most cases begin with --headless, so the program's own output identifies a failing case
        // better than its first argument does.
        EXPECT_NE(r.output.find(message), std::string::npos) << "got: " << r.output;
        // Exactly one newline in the whole output: a usage text or a second message after the
        // error would fail here.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line: " << r.output;
    }
}

TEST(Program, WithoutADisplayItSuggestsHeadless) {
    // Both variables are unset, since either one could lead SDL to the display of the desktop the
    // tests run on.
    auto r = runTamago({"--scene", "engine_probe"}, "env -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

}  // namespace
}  // namespace tamago::e2e
