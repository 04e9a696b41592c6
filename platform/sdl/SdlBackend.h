// Picks and builds the backend of a run: the window, or the headless platform drawing off-screen;
// then installs what every run draws with (the world pass, screenshots).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/HeadlessPlatform.h"
#include "engine/Platform.h"

namespace tamago {

class Engine;

struct ScreenshotPlan {
    std::string outDir;
    int every = 0;
    std::vector<uint64_t> at;
    // Headless: the frames whose draw list is written into outDir (engine/world/DrawList.h).
    std::vector<uint64_t> drawListAt;
};

class Backend {
  public:
    virtual ~Backend() = default;
    virtual Platform& platform() = 0;
    // Adds the world pass, the screenshot writer and the draw list's; call once, before the first
    // scene loads.
    virtual void install(Engine& engine, const ScreenshotPlan& shots) = 0;
    // Screenshots and draw lists of the plan that could not be written (the run then ends with a
    // failure); a draw list whose last frame the run did not reach counts too.
    virtual int screenshotFailures() const = 0;
};

// The headless platform given, with an off-screen software renderer of its size and the image codec.
std::unique_ptr<Backend> createHeadlessBackend(std::unique_ptr<HeadlessPlatform> platform,
                                               std::string& error);
// A window of the given size (logical pixels); none with one sentence in `error` when it cannot open.
std::unique_ptr<Backend> createWindowBackend(int width, int height, std::string& error);

}  // namespace tamago
