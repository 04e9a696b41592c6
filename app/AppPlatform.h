// The platform the engine sees: the backend's, with what the program adds to it.
#pragma once

#include <functional>
#include <vector>

#include "app/InputRecorder.h"
#include "engine/Platform.h"
#include "platform/backend/Backend.h"

namespace tamago {

// The backend's platform as the engine sees it, plus what the app adds: the pause and resume
// notifications that the simulated full-screen ads send, and a device shape's safe area (scaled to
// the window's size when the window is smaller than the device).
class AppPlatform : public Platform {
  public:
    explicit AppPlatform(Backend& backend) : backend_(backend), inner_(backend.platform()) {}
    void post(AppEvent e) { queued_.push_back(e); }
    void setDevice(int width, int height, RectF safeArea) {
        deviceW_ = width;
        deviceH_ = height;
        deviceSafe_ = safeArea;
    }

    // A bot's finger, added to what the backend reports.
    std::function<void(std::vector<InputEvent>&)> extraInput;
    // Records what the backend and the bot delivered; the ad network's notifications are left out,
    // since a replay's ad network sends them again.
    InputRecorder* recorder = nullptr;
    // Once per frame, after the input is in: the reporter's look at F12 and `tamago report`.
    std::function<void()> everyFrame;
    // A window: a caught SIGHUP or SIGQUIT (HeadlessPlatform::catchQuitSignals) becomes a quit.
    bool watchQuitSignals = false;

    void poll(std::vector<InputEvent>& input, std::vector<AppEvent>& app) override;
    void present() override { inner_.present(); }
    bool paced() const override { return inner_.paced(); }
    double clock() override { return inner_.clock(); }
    void waitUntil(double t) override { inner_.waitUntil(t); }
    RenderDevice* renderer() override { return inner_.renderer(); }
    ImageCodec* imageCodec() override { return inner_.imageCodec(); }
    int screenWidth() const override { return inner_.screenWidth(); }
    int screenHeight() const override { return inner_.screenHeight(); }
    RectF safeArea() const override;
    bool openUrl(const std::string& url) override { return inner_.openUrl(url); }

  private:
    Backend& backend_;
    Platform& inner_;
    std::vector<AppEvent> queued_;
    bool quitSignalled_ = false;
    int deviceW_ = 0, deviceH_ = 0;
    RectF deviceSafe_;
    int recordedW_ = 0, recordedH_ = 0;
};

}  // namespace tamago
