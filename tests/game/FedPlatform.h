// A platform that draws nothing and opens nothing: its input and app events are queued by the test for
// the next frame, and its screen size and safe area are the test's to set (and may change between
// frames, as a window's resize does).
#pragma once

#include <string>
#include <vector>

#include "engine/Platform.h"

namespace tamago::test {

class FedPlatform : public Platform {
  public:
    int width = 540, height = 960;
    RectF safeTopLeft;  // the safe area from the top-left; empty: the whole screen
    std::vector<InputEvent> input;
    std::vector<AppEvent> app;

    void poll(std::vector<InputEvent>& in, std::vector<AppEvent>& a) override {
        in.insert(in.end(), input.begin(), input.end());
        a.insert(a.end(), app.begin(), app.end());
        input.clear();
        app.clear();
    }
    void present() override {}
    RenderDevice* renderer() override { return nullptr; }
    ImageCodec* imageCodec() override { return nullptr; }
    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    RectF safeArea() const override {
        if (safeTopLeft.w <= 0) return Platform::safeArea();
        const RectF& s = safeTopLeft;
        return {s.x, float(height) - s.y - s.h, s.w, s.h};
    }
    bool openUrl(const std::string&) override { return false; }
};

}  // namespace tamago::test
