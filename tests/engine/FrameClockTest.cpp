// Paced platforms: which frames fall due on the display's refreshes, that a paced run steps the
// clocks exactly as an unpaced one does, and that of the frames due at once only the shown one draws.
#include "engine/Time.h"
#include "tests/engine/EngineTestSupport.h"

namespace tamago::test {
namespace {

constexpr double kStep = 1.0 / 60;

struct RefreshCase {
    const char* name;
    std::vector<double> refreshes;  // clock readings, in steps
    std::vector<int> due;           // frames due at each
};

class FrameClockDue : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(FrameClockDue, RunsTheFramesTheRefreshesHold) {
    const auto& c = GetParam();
    FrameClock clock;
    std::vector<int> got;
    for (double r : c.refreshes) got.push_back(clock.due(100.0 + r * kStep, kStep));
    EXPECT_EQ(got, c.due) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Timelines, FrameClockDue,
    ::testing::Values(
        RefreshCase{"60 Hz display", {0, 1, 2, 3}, {1, 1, 1, 1}},
        RefreshCase{"120 Hz display", {0, 0.5, 1, 1.5, 2}, {1, 0, 1, 0, 1}},
        RefreshCase{"30 Hz display", {0, 2, 4}, {1, 2, 2}},
        RefreshCase{"jitter: a refresh a little early still counts", {0, 0.9, 2.05, 2.8}, {1, 1, 1, 1}},
        RefreshCase{"a stall runs a few frames, then drops the backlog", {0, 30, 31}, {1, 4, 1}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A window whose clock runs at 75 Hz, reading the clock and sleeping as SdlWindowPlatform does.
class ClockPlatform : public Platform {
  public:
    double now = 5.0;
    int presents = 0;
    void poll(std::vector<InputEvent>&, std::vector<AppEvent>&) override {}
    void present() override {
        ++presents;
        now += 1.0 / 75;  // the display's refresh
    }
    bool paced() const override { return true; }
    double clock() override { return now; }
    void waitUntil(double t) override { now = std::max(now, t); }
    RenderDevice* renderer() override { return device; }
    RenderDevice* device = nullptr;
    ImageCodec* imageCodec() override { return nullptr; }
    int screenWidth() const override { return 540; }
    int screenHeight() const override { return 960; }
    bool openUrl(const std::string&) override { return false; }
};

TEST(PacedRun, StepsTheClocksAsAnUnpacedRunDoes) {
    TempDir res, data;
    ClockPlatform platform;
    Engine paced(EngineConfig{res.path(), data.path()}, &platform);
    paced.run(120);
    Engine unpaced(EngineConfig{res.path(), data.path()}, nullptr);
    unpaced.run(120);
    EXPECT_EQ(paced.frame(), 120u);
    EXPECT_DOUBLE_EQ(paced.time().time(), unpaced.time().time());
    EXPECT_NEAR(paced.time().realtimeSinceStartup(), 2.0, 1e-9);
    EXPECT_GE(platform.now - 5.0, 2.0 - 2 * kStep) << "paced by the clock, not run at once";
    EXPECT_LE(platform.presents, 120);
}

// Counts what reaches the device.
class CountingDevice final : public RenderDevice {
  public:
    std::shared_ptr<Texture> createTexture(const Image& image) override {
        return std::make_shared<SizeOnlyTexture>(image.width, image.height);
    }
    int width() const override { return 540; }
    int height() const override { return 960; }
    void clear(Color) override { ++clears; }
    void drawTriangles(const Texture*, std::span<const Vertex>, std::span<const int>, BlendMode) override {}
    void setClip(std::optional<RectI>) override {}
    Image readPixels() override { return Image::blank(1, 1, 3); }
    void present() override {}
    int clears = 0;
};

// A pass that says which frames it was given a device in.
class FramesDrawn : public DrawPass {
  public:
    int order() const override { return draw_order::kWorld; }
    void draw(Engine& engine, RenderDevice* device) override {
        (device ? drawn : undrawn).push_back(engine.frame());
    }
    std::vector<uint64_t> drawn, undrawn;
};

struct GuiCounter : Component {
    void onGui() override { frames.push_back(engine().frame()); }
    std::vector<uint64_t> frames;
};

TEST(PacedRun, FramesDueTogetherAllRunOnGuiButOnlyTheShownOneDraws) {
    TempDir res, data;
    ClockPlatform platform;
    CountingDevice device;
    platform.device = &device;
    Engine engine(EngineConfig{res.path(), data.path()}, &platform);
    FramesDrawn pass;
    engine.addDrawPass(&pass);
    auto& gui = engine.createObject("Gui").add<GuiCounter>();
    EXPECT_EQ(engine.runDueFrames(5.0), 1);
    // A stall: three frames fall due at the next refresh.
    EXPECT_EQ(engine.runDueFrames(5.0 + 3 * kStep + 1e-6), 3);
    EXPECT_EQ(pass.drawn, (std::vector<uint64_t>{1, 4}));
    EXPECT_EQ(pass.undrawn, (std::vector<uint64_t>{2, 3}));
    EXPECT_EQ(device.clears, 2);
    EXPECT_EQ(platform.presents, 2);
    // onGui is where immediate-mode parts keep their state: it runs in every frame, drawn or not.
    EXPECT_EQ(gui.frames, (std::vector<uint64_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace tamago::test
