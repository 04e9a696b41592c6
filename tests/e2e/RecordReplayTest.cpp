// A windowed session recorded with --record replays headless to the frame: the window runs under
// SDL's dummy video driver, a person's input is pushed into SDL's own queue and the bot plays the
// strikes, and the replay's trace must equal the one the window wrote, line for line.
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

std::vector<std::string> lines(const std::string& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A window that answers without a display: SDL's dummy driver, asked for by name.
std::string windowEnv(const TempFolder& dir) {
    return "env DISPLAY=:none SDL_VIDEODRIVER=dummy TAMAGO_TEST_SDL_EVENTS=" +
           shellQuote(dir.str("person.txt"));
}

TEST(RecordReplay, AWindowedRoundReplaysHeadlessToTheSameTraceFrameForFrame) {
    TempFolder dir;
    std::ofstream(dir.str("person.txt")) << "at 30 press 270 480\nat 31 move 280 470\nat 33 release 280 470\n"
                                            "at 700 touch 3 down 100 200\nat 701 touch 3 move 110 210\n"
                                            "at 702 touch 3 up 110 210\nat 1000 background\n"
                                            "at 1010 foreground\nat 1050 key escape\n";
    // The window plays on a data folder that has been played on before; the replay's is empty, and
    // starts from the save and settings the recording carries.
    ASSERT_EQ(runTamago({"--headless", "--scene", "game_main", "--frames", "30", "--data-dir",
                         dir.str("data-window")})
                  .exitCode,
              0);
    // No --seed: the recording must carry the one the session picked.
    const RunResult window = runTamago(
        {"--scene", "game_main", "--bot", "rounds=1", "--frames", "1100", "--record", dir.str("rec.txt"),
         "--trace", dir.str("window.jsonl"), "--data-dir", dir.str("data-window")},
        windowEnv(dir));
    ASSERT_EQ(window.exitCode, 0) << window.output;
    const auto recording = lines(dir.str("rec.txt"));
    ASSERT_GT(recording.size(), 6u);
    EXPECT_TRUE(recording[1].starts_with("#@ options --seed ")) << recording[1];
    EXPECT_NE(recording[1].find("--size 540x960"), std::string::npos) << recording[1];
    EXPECT_NE(std::find(recording.begin(), recording.end(), "#@ start-files 2"), recording.end());
    std::string events;
    for (const auto& l : recording) events += l + "\n";
    for (const char* e :
         {"at 30 press 270 480", "at 31 move 280 470", "at 33 release 280 470", "at 700 touch 3 down 100 200",
          "at 1000 background", "at 1010 foreground", "at 1050 key escape", "at 1100 quit"})
        EXPECT_NE(events.find(std::string(e) + "\n"), std::string::npos) << e << " in\n" << events;

    const RunResult replay = runTamago({"--headless", "--input", dir.str("rec.txt"), "--trace",
                                        dir.str("replay.jsonl"), "--data-dir", dir.str("data-replay")});
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    const auto a = lines(dir.str("window.jsonl")), b = lines(dir.str("replay.jsonl"));
    ASSERT_EQ(a.size(), 1100u);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "frame " << i + 1;
    // The round was played, not idled through: the bot's guards scored, going to the background paused
    // it and the back key resumed it.
    const auto trace = readTrace(dir.str("replay.jsonl"));
    EXPECT_GT(trace[990]["score"].get<int>(), 2);
    EXPECT_EQ(trace[1040]["phase"], "paused");
    EXPECT_EQ(trace.back()["phase"], "playing");
}

// A shared recording whose header names files to write: the replay refuses it and writes nothing;
// the same replay with the person's own --trace goes ahead and writes only where they said.
TEST(RecordReplay, ARecordingsHeaderCannotNameFilesToWrite) {
    TempFolder dir;
    const std::string victim = dir.str("victim.txt"), sound = dir.str("victim.wav");
    std::ofstream(victim) << "precious\n";
    std::ofstream(dir.str("shared.txt"))
        << "#@ options --seed 5 --trace " << victim << " --audio-out " << sound << "\nat 10 quit\n";
    auto r = runTamago({"--headless", "--input", dir.str("shared.txt"), "--data-dir", dir.str("data")});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("its header asks for --trace " + victim), std::string::npos) << r.output;
    EXPECT_EQ(lines(victim), std::vector<std::string>{"precious"});
    EXPECT_FALSE(std::filesystem::exists(sound));

    std::ofstream(dir.str("shared.txt")) << "#@ options --seed 5 --trace " << victim << "\nat 10 quit\n";
    r = runTamago({"--headless", "--input", dir.str("shared.txt"), "--data-dir", dir.str("data"), "--trace",
                   dir.str("mine.jsonl")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(lines(victim), std::vector<std::string>{"precious"});
    EXPECT_EQ(lines(dir.str("mine.jsonl")).size(), 10u);
}

}  // namespace
}  // namespace tamago::e2e
