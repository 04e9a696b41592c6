// The platform of headless runs: a fixed frame step, input from a script, drawing into whatever
// off-screen renderer the app hands it (or none).
#pragma once

#include <string>
#include <vector>

#include "engine/InputScript.h"
#include "engine/Platform.h"

namespace tamago {

class HeadlessPlatform : public Platform {
  public:
    HeadlessPlatform(int width, int height) : width_(width), height_(height) {}

    void setScript(InputScript script) { script_ = std::move(script); }
    void setRenderer(RenderDevice* device) { renderer_ = device; }
    void setImageCodec(ImageCodec* codec) { codec_ = codec; }
    void setSafeArea(RectF area) {
        safeArea_ = area;
        hasSafeArea_ = true;
    }
    // From now on SIGTERM, SIGINT (Ctrl-C), SIGHUP (the terminal closed) and SIGQUIT end the run at the
    // next frame, as a quit would, so the game lets go of its data folder; quitSignal() then names the
    // signal (0 before any). A run that opens a sound device calls this first: the device's library
    // leaves a caught signal to us. A window catches the last two only (SDL turns the first two into
    // its own quit) and asks quitSignal() each frame.
    static void catchQuitSignals(bool all = true);
    static int quitSignal();

    // Web addresses that would have been opened.
    const std::vector<std::string>& openedUrls() const { return urls_; }

    void poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) override;
    void present() override {}
    RenderDevice* renderer() override { return renderer_; }
    ImageCodec* imageCodec() override { return codec_; }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    RectF safeArea() const override { return hasSafeArea_ ? safeArea_ : Platform::safeArea(); }
    bool openUrl(const std::string& url) override {
        urls_.push_back(url);
        return true;
    }

  private:
    int width_, height_;
    InputScript script_;
    size_t next_ = 0;
    uint64_t frame_ = 0;
    RenderDevice* renderer_ = nullptr;
    ImageCodec* codec_ = nullptr;
    RectF safeArea_;
    bool hasSafeArea_ = false;
    std::vector<std::string> urls_;
};

}  // namespace tamago
