// The recorder writes what each frame's poll delivered as an input script; parsed back and fed by the
// headless platform, the same events reach the same frames, at the very same float positions.
#include <gtest/gtest.h>

#include "app/InputRecorder.h"
#include "platform/engine/HeadlessPlatform.h"

namespace tamago {
namespace {

using T = InputEvent::Type;

bool sameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool touch = a[i].type == T::TouchDown || a[i].type == T::TouchMove || a[i].type == T::TouchUp;
        if (a[i].type != b[i].type || a[i].position.x != b[i].position.x ||
            a[i].position.y != b[i].position.y || (touch && a[i].touchId != b[i].touchId))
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
    const std::string text = recorder.text().str() + "at 7 quit\n";

    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::parse(text, script, error)) << error << "\n" << text;
    EXPECT_EQ(withRecordedOptions(script, {"--trace", "t"}),
              (std::vector<std::string>{"--seed", "7", "--size", "1080x1917", "--lang", "C", "--ads", "fill",
                                        "--ads-delay", "0", "--trace", "t"}));
    HeadlessPlatform replay(1080, height);
    replay.setScript(script);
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
    while (!recorder.stopped() && frames < 2'000'000) {
        recorder.frame(move, {}, 960);
        ++frames;
    }
    ASSERT_TRUE(recorder.stopped());
    EXPECT_EQ(recorder.lastFrame(), frames - 1) << "the frame that did not fit is not kept";
    EXPECT_LE(recorder.text().str().size(), InputRecorder::kMaxBytes);
    char line[32];
    EXPECT_EQ(std::string(line, formatQuitLine(1234567, line)), "at 1234567 quit\n");
}

}  // namespace
}  // namespace tamago
