// The recorder writes what each frame's poll delivered as an input script; parsed back and fed by the
// headless platform, the same events reach the same frames, at the very same float positions.
#include <gtest/gtest.h>

#include "app/InputRecorder.h"
#include "engine/Files.h"
#include "engine/HeadlessPlatform.h"
#include "tests/common/TempDir.h"

namespace tamago {
namespace {

using T = InputEvent::Type;

// Positions are compared with exact float equality, without a tolerance, because a replay must
// bring back the very same float. The order of events counts too: the same events in another order
// are unequal.
bool sameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type || a[i].position.x != b[i].position.x ||
            a[i].position.y != b[i].position.y || a[i].touchId != b[i].touchId)
            return false;
    }
    return true;
}

TEST(InputRecorder, WhatAFrameGotComesBackFromTheScriptToTheSameFrameAndTheSameFloat) {
    const int height = 1917;  // an odd high-DPI drawing height: positions are not whole pixels
    struct Frame {
        std::vector<InputEvent> input;
        std::vector<AppEvent> app;
    };
    // Entry i is frame i + 1. The empty entries check that frames without events still count, so
    // later events do not move forward. The others cover points outside the window (-12.25,
    // 2000.75), a touch id carried by both touch and pointer events, app events beside input, and
    // 1/3, which has no short decimal form.
    const std::vector<Frame> frames = {
        {},
        {{{T::PointerDown, {270.5f, 1916.999f}}, {T::PointerMove, {0.1f, 0.3f}}}, {}},
        {{{T::PointerMove, {-12.25f, 2000.75f}}, {T::PointerUp, {-12.25f, 2000.75f}}}, {AppEvent::Pause}},
        {},
        {{{T::TouchDown, {33.333f, 44.4f}, 7}, {T::PointerDown, {33.333f, 44.4f}, 7}, {T::Back, {}}},
         {AppEvent::Resume}},
        {{{T::TouchUp, {1.0f / 3.0f, 958.5f}, 7}, {T::PointerUp, {1.0f / 3.0f, 958.5f}, 7}}, {}},
    };
    RecordedSettings settings;
    settings.seed = 7;
    settings.width = 1080;
    settings.height = height;
    settings.safeArea = {0, 0, 1080, float(height)};
    InputRecorder recorder(recordingHeader(settings, {"--record", "x"}, "", "test"));
    for (const Frame& f : frames) recorder.frame(f.input, f.app, height);
    // The test adds the quit line to the recorder's text itself. Six frames were recorded, so
    // frame 7 is the first one after them, and the six polls below never reach it.
    const std::string text = recorder.text().str() + "at 7 quit\n";

    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::parse(text, script, error)) << error << "\n" << text;
    // Recorded options come first and those of the replay's command line follow. The --record x
    // given to the header does not come back, so a replay does not start recording by itself.
    EXPECT_EQ(withRecordedOptions(script, {"--trace", "t"}, error),
              std::optional(std::vector<std::string>{"--seed", "7", "--size", "1080x1917", "--lang", "C",
                                                     "--ads", "fill", "--ads-delay", "0", "--trace", "t"}));
    HeadlessPlatform replay(1080, height);
    replay.setScript(script);
    // One poll stands for one frame, so the loop polls on the empty frames as well; skipping one
    // would shift all later events.
    for (size_t i = 0; i < frames.size(); ++i) {
        std::vector<InputEvent> in;
        std::vector<AppEvent> app;
        replay.poll(in, app);
        EXPECT_TRUE(sameEvents(in, frames[i].input)) << "frame " << i + 1 << "\n" << text;
        EXPECT_EQ(app, frames[i].app) << "frame " << i + 1;
    }
}

TEST(InputRecorder, AFullRecordingStopsAtItsLastWholeFrameAndSaysSo) {
    InputRecorder recorder("#@ tamago test\n");
    const std::vector<InputEvent> move = {{T::PointerMove, {100, 100}}};
    uint64_t frames = 0;
    // The frame limit only ends the loop if the recorder never fills up; the assertion after it
    // then fails instead of the test hanging.
    while (!recorder.stopped() && frames < 2'000'000) {
        recorder.frame(move, {}, 960);
        ++frames;
    }
    ASSERT_TRUE(recorder.stopped());
    // The count includes the call that made the recorder stop. If call 1000 did not fit, frames is
    // 1000 and the last frame kept is 999.
    EXPECT_EQ(recorder.lastFrame(), frames - 1) << "the frame that did not fit is not kept";
    EXPECT_LE(recorder.text().str().size(), InputRecorder::kMaxBytes);
    char line[32];
    // The returned length sets the size of the string, so the check does not depend on a
    // terminating zero in the buffer. This line takes 16 of the 32 characters.
    EXPECT_EQ(std::string(line, formatQuitLine(1234567, line)), "at 1234567 quit\n");
}

}  // namespace
}  // namespace tamago

namespace tamago {
namespace {

TEST(InputRecorder, AReplayStartsFromTheRecordedDataOnlyInADataFolderWithoutFilesOfItsOwn) {
    test::TempDir dir;
    const auto start = dir.path() / "start";
    std::filesystem::create_directories(start);
    ASSERT_TRUE(writeFileAtomically(start / "prefs.json", std::string("{\"a\": 1}\n")));
    // The explicit length of 10 keeps the zero byte and the text after it; without it the string
    // would end after three bytes. The save must survive as binary data.
    ASSERT_TRUE(writeFileAtomically(start / "savedataa.sav", std::string("\x01\x02\xff\x00 bytes", 10)));
    ASSERT_TRUE(writeFileAtomically(start / "window.pid", std::string("123\n")));
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::parse(startDataHeader(start), script, error)) << error;
    EXPECT_EQ(script.header.front(), "start-files 2") << "the window's own process mark is not save data";

    const auto fresh = dir.path() / "fresh";
    std::filesystem::create_directories(fresh);
    // An empty result means success; otherwise the text says why nothing was restored.
    EXPECT_EQ(restoreStartData(script, fresh), "");
    for (const char* name : {"prefs.json", "savedataa.sav"})
        EXPECT_EQ(readFileBytes(fresh / name, 1 << 20), readFileBytes(start / name, 1 << 20)) << name;
    EXPECT_EQ(restoreStartData(script, fresh), "") << "the same files again: nothing to say";

    const auto other = dir.path() / "other";
    std::filesystem::create_directories(other);
    ASSERT_TRUE(writeFileAtomically(other / "prefs.json", std::string("{}\n")));
    EXPECT_NE(restoreStartData(script, other).find("holds other files"), std::string::npos);
    // The three bytes are the "{}" and newline written above, so the refusal came before any file
    // was replaced.
    EXPECT_EQ(readFileBytes(other / "prefs.json", 1 << 20)->size(), 3u) << "another save is left alone";
    EXPECT_FALSE(std::filesystem::exists(other / "savedataa.sav"));

    // Each header announces one file and has one data line, so the count agrees and the fault lies
    // in the line itself. Parsing accepts all three; the damage is reported only on restoring.
    const std::pair<const char*, const char*> damaged[] = {
        {"#@ start-files 1\n#@ start-data ../escape eHg=\n", "a name outside the folder"},
        {"#@ start-files 1\n#@ start-data prefs.json e*g=\n", "not base64"},
        {"#@ start-files 1\n#@ start-data prefs.json\n", "no bytes"},
    };
    // The cases share one target folder. It must be empty after each, or the next could be refused
    // for holding other files instead of for its damage.
    for (const auto& [text, why] : damaged) {
        const auto target = dir.path() / "damaged";
        std::filesystem::create_directories(target);
        InputScript bad;
        ASSERT_TRUE(InputScript::parse(text, bad, error)) << why;
        EXPECT_NE(restoreStartData(bad, target).find("damaged"), std::string::npos) << why;
        EXPECT_TRUE(std::filesystem::is_empty(target)) << why;
        // From the target folder, ../escape would land here, beside it, where the check for an
        // empty target would not notice it.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape")) << why;
    }
}

// A recording or a report comes from outside: its header may set what the session was, never a file
// to write or the place of the save, unless the person replaying names that option themselves.
TEST(InputRecorder, AHeaderNamesNoFileToWriteThatTheReplayDidNotAskFor) {
    // An option named on the command line replaces the recorded one together with its value:
    // "--trace theirs" disappears and "--trace mine" stands at the end. In the last case --dump-at
    // 5 and --out o both go, while --headless and --seed 4 keep their order.
    const struct {
        const char* header;
        std::vector<std::string> commandLine;
        std::optional<std::vector<std::string>> words;  // none: refused
    } cases[] = {
        {"--seed 3 --lang ja --scene game_main",
         {"--headless"},
         std::vector<std::string>{"--seed", "3", "--lang", "ja", "--scene", "game_main", "--headless"}},
        {"--seed 3 --trace /home/p/.bashrc", {"--headless"}, std::nullopt},
        {"--audio-out /tmp/x.wav --seed 3", {}, std::nullopt},
        {"--record r.txt", {}, std::nullopt},
        {"--out /home/p --screenshot-every 1", {}, std::nullopt},
        {"--data-dir /home/p/.local/share/tamago", {}, std::nullopt},
        {"--input other.txt", {}, std::nullopt},
        {"--seed 3 --trace theirs",
         {"--trace", "mine"},
         std::vector<std::string>{"--seed", "3", "--trace", "mine"}},
        {"--headless --dump-at 5 --out o --seed 4",
         {"--out", "here", "--dump-at", "6"},
         std::vector<std::string>{"--headless", "--seed", "4", "--out", "here", "--dump-at", "6"}},
    };
    for (const auto& c : cases) {
        InputScript script;
        std::string error;
        ASSERT_TRUE(
            InputScript::parse(std::string("#@ options ") + c.header + "\nat 1 quit\n", script, error))
            << error;
        const auto words = withRecordedOptions(script, c.commandLine, error);
        EXPECT_EQ(words, c.words) << c.header;
        // A refusal must also tell the person which option the header asked for and how to allow
        // it.
        if (!c.words) {
            EXPECT_NE(error.find("its header asks for --"), std::string::npos) << c.header << ": " << error;
            EXPECT_NE(error.find("give it on the command line"), std::string::npos)
                << c.header << ": " << error;
        }
    }
}

}  // namespace
}  // namespace tamago
