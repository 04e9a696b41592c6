// The engine's frame at 100, 400 and 1,600 sprites over a device that draws nothing: what the engine
// itself spends per sprite (the walk to what it draws, the draw order, the transforms and the draw
// calls), to see it grow in a straight line. The target: the 1,600-sprite frame costs at most 4.5 times
// the 400-sprite one (`ratio_to_400` on the 1,600 line; the 400 line is its floor, ratio 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>

#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/world/Camera.h"
#include "engine/world/SpriteRenderer.h"
#include "engine/world/World.h"

using namespace tamago;

namespace {

// Takes every call and draws nothing.
class NullDevice final : public RenderDevice {
  public:
    std::shared_ptr<Texture> createTexture(const Image& image) override {
        return std::make_shared<SizeOnlyTexture>(image.width, image.height);
    }
    int width() const override { return 640; }
    int height() const override { return 1136; }
    void clear(Color) override {}
    void drawTriangles(const Texture*, std::span<const Vertex> vertices, std::span<const int>,
                       BlendMode) override {
        drawn += vertices.size();
    }
    void setClip(std::optional<RectI>) override {}
    Image readPixels() override { return Image::blank(1, 1, 3); }
    void present() override {}
    size_t drawn = 0;
};

double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

std::map<int64_t, double>& frameMicros() {
    static std::map<int64_t, double> us;
    return us;
}

void EngineFrameOfSprites(benchmark::State& state) {
    const int count = int(state.range(0));
    NullDevice device;
    HeadlessPlatform platform(640, 1136);
    platform.setRenderer(&device);
    Engine engine(EngineConfig{}, &platform);
    WorldPass pass;
    engine.addDrawPass(&pass);
    engine.createObject("Camera").add<Camera>();
    std::shared_ptr<Sprite> sprite = engine.graphics().createSprite(Image::blank(64, 64, 4));
    // A few groups under parents, as a scene has them, with mixed sorting orders.
    SceneObject* group = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0) group = &engine.createObject("Group");
        SceneObject& o = engine.createObject("Sprite", group);
        o.setLocalPosition({-3.0f + float(i % 20) * 0.32f, -5.4f + float((i / 20) % 16) * 0.72f, 0});
        o.setRotation(float(i * 7 % 360));
        auto& r = o.add<SpriteRenderer>();
        r.sprite = sprite;
        r.order = (i * 7) % 5;
    }
    engine.runFrame();
    // This thread's CPU time, not the wall clock: a busy machine's other work stays out of the ratio.
    const double t0 = threadCpuMicros();
    for (auto _ : state) engine.runFrame();
    const double us =
        (threadCpuMicros() - t0) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    frameMicros()[count] = us;
    state.counters["sprites"] = count;
    state.counters["frame_cpu_us"] = us;
    // Each size against the 400-sprite frame measured before it (the floor of the target).
    if (auto it = frameMicros().find(400); it != frameMicros().end() && count > 400) {
        state.counters["ratio_to_400"] = us / it->second;
        state.counters["target_ratio"] = 4.5 * count / 1600.0;
    }
    if (device.drawn == 0) state.SkipWithError("nothing was drawn");
}
BENCHMARK(EngineFrameOfSprites)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

}  // namespace
