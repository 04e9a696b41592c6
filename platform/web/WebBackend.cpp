// The page's side of the backend seam (platform/backend/Backend.h): platform/sdl's window on the page's
// canvas, with the page's storage, share, save transfer, safe area and frame loop.
#include "engine/audio/AudioDevice.h"
#include "engine/ui/Font.h"
#include "platform/backend/Backend.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/web/WebHost.h"

namespace tamago {

namespace {

// The save carried in the page: an export is a download of tamago-save.sav, an import the page's file
// chooser, whose file reaches the game between frames.
class WebSaveTransfer : public SaveTransfer {
  public:
    std::string offerDownload(std::span<const uint8_t> bytes, const std::string& name) override {
        return webOfferDownload(bytes, name) ? name : std::string();
    }
    void requestUpload() override { webRequestUpload(); }
};

class WebBackend final : public Backend {
  public:
    explicit WebBackend(std::unique_ptr<Backend> window) : window_(std::move(window)) {}
    Platform& platform() override { return window_->platform(); }
    void install(Engine& engine, const ScreenshotPlan& shots) override { window_->install(engine, shots); }
    int screenshotFailures() const override { return window_->screenshotFailures(); }
    std::unique_ptr<FontService> createFontService(const std::filesystem::path& ownFaces) override {
        return window_->createFontService(ownFaces);
    }
    std::unique_ptr<AudioDevice> openAudio(const std::string& recordTo, std::string& error) override {
        return window_->openAudio(recordTo, error);
    }
    std::string finishAudio(AudioDevice& device) override { return window_->finishAudio(device); }

    bool surfaceSafeArea(RectF& fromTopLeft) override {
        return webSafeArea(platform().screenWidth(), platform().screenHeight(), fromTopLeft);
    }
    std::unique_ptr<ShareTarget> createShareTarget(Engine&) override {
        return std::make_unique<TracedShareTarget>(createWebShareTarget());
    }
    std::unique_ptr<SaveTransfer> createSaveTransfer(Engine&, SaveUpload upload) override {
        onWebUpload(upload);
        return std::make_unique<WebSaveTransfer>();
    }
    // A browser tab has no folder a player could find and no signals to write a crash report on: its
    // report is one file handed to the player (F12, or the options window's entry).
    Reports reports() const override { return Reports::Download; }
    bool reportRequested() override { return window_->reportRequested(); }
    std::string recentLog() const override { return pageLog(); }
    void tellLanguage(int languageIndex) override { tellPageLanguage(languageIndex); }
    void run(Engine& engine, uint64_t) override { runInBrowser(engine); }

  private:
    std::unique_ptr<Backend> window_;
};

}  // namespace

void prepareBackendMemory() {}  // a page's heap only grows

bool prepareBackendStorage(StorageHandover handover) {
    installWebStorage();
    onWebStorageChange(handover);
    return true;  // the page tells the player itself, at the top, that another tab holds the game
}

bool canOpenWindow(EnvFn) {
    return true;  // the page's canvas
}

std::unique_ptr<Backend> createBackend(BackendRequest request, std::string& error) {
    auto window = createSdlWindowBackend(request, error);
    if (!window) return nullptr;
    return std::make_unique<WebBackend>(std::move(window));
}

void tellStartFailure(const std::string& message) {
    webStartFailed(message);
}

}  // namespace tamago
