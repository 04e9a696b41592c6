// The library_demo scene run by the real program: touches in window pixels reach the demo's boxes in
// logical units, and the logical screen is fitted and centred at two window shapes.
#include <gtest/gtest.h>

#include "engine/Files.h"
#include "platform/sdl/SdlImageCodec.h"
#include "tests/common/Pixels.h"
#include "tests/e2e/E2eSupport.h"

namespace tamago {
namespace {

Image screenshot(const std::filesystem::path& file) {
    const auto bytes = readFileBytes(file);
    if (!bytes) return {};
    SdlImageCodec codec;
    return codec.decode(*bytes).value_or(Image{});
}

TEST(LibraryDemo, TouchBoxesAnswerTapsHoldsFlicksAndTheDebugSwitch) {
    e2e::TempFolder dir;
    // 540 x 960: 0.84375 pixels per logical unit. Box centres: tap (104, 948) -> (88, 800), hold (248, 948)
    // -> (209, 800), flick (392, 948) -> (331, 800), debug (536, 948) -> (452, 800).
    dir.write("in.txt",
              "at 10 tap 88 800\n"
              "at 20 press 209 800\n"
              "at 90 release 209 800\n"
              "at 100 press 331 800\n"
              "at 101 move 360 790\n"
              "at 102 release 360 790\n"
              "at 110 tap 452 800\n"
              "at 112 tap 300 300\n");  // a tap outside every box changes nothing
    const auto r = e2e::runTamago({"--headless", "--scene", "library_demo", "--frames", "120", "--input",
                                   dir.str("in.txt"), "--trace", dir.str("t.jsonl"), "--screenshot-at", "120",
                                   "--out", dir.str()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto trace = e2e::readTrace(dir.str("t.jsonl"));
    ASSERT_EQ(trace.size(), 120u);
    auto at = [&](int frame, const char* key) {
        return trace[size_t(frame - 1)].value(key, nlohmann::json());
    };
    EXPECT_EQ(at(10, "library.taps"), 0) << "the press alone is no click";
    EXPECT_EQ(at(11, "library.taps"), 1) << "the release in the next frame is";
    EXPECT_EQ(at(63, "library.holds"), 0);
    EXPECT_EQ(at(66, "library.holds"), 1) << "45 frames after the press";
    EXPECT_EQ(at(102, "library.flicks"), 1);
    EXPECT_EQ(at(111, "library.debug"), true);
    EXPECT_EQ(at(120, "library.taps"), 1);

    const Image f = screenshot(dir.path() / "frame_000120.png");
    ASSERT_FALSE(f.empty());
    // The debug box is leaf green while the overlay is on.
    EXPECT_TRUE(test::near(test::pixel(f, 470, 780), {0x6d, 0xbb, 0x5a}, 6));
}

TEST(LibraryDemo, LogicalScreenIsFittedAndCentredAtBothShapes) {
    struct Shape {
        const char* size;
        int width, height;
        test::Rgb margin;  // expected at the probe point in the margin (or the backdrop when none)
        int marginX, marginY;
        int headerX, headerY;  // a pixel of the yolk header band, left of its title
    } shapes[] = {
        {"540x960", 540, 960, {0xfb, 0xe3, 0xc4}, 4, 300, 40, 36},
        {"960x600", 960, 600, {0xe9, 0xc9, 0xa0}, 100, 300, 340, 30},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.size);
        e2e::TempFolder dir;
        const auto r = e2e::runTamago({"--headless", "--scene", "library_demo", "--size", s.size, "--frames",
                                       "3", "--screenshot-at", "3", "--out", dir.str()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Image f = screenshot(dir.path() / "frame_000003.png");
        ASSERT_EQ(f.width, s.width);
        EXPECT_TRUE(test::near(test::pixel(f, s.marginX, s.marginY), s.margin, 12));
        EXPECT_TRUE(test::near(test::pixel(f, s.headerX, s.headerY), {0xff, 0xc5, 0x31}, 6));
    }
}

}  // namespace
}  // namespace tamago
