// The smallest backend (platform/backend/Backend.h): every frame at once on a screen of the request's
// size that draws nothing, decodes no picture and plays no sound, with the request's input script.
// A new backend (a phone's) starts by copying this file and filling in what its surface has.
#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/ui/Font.h"
#include "platform/backend/Backend.h"

namespace tamago {

namespace {

class DummyBackend final : public Backend {
  public:
    explicit DummyBackend(BackendRequest request) : platform_(request.width, request.height) {
        platform_.setScript(std::move(request.script));
    }
    Platform& platform() override { return platform_; }
    void install(Engine&, const ScreenshotPlan&) override {}  // nothing drawn, so no world pass
    int screenshotFailures() const override { return 0; }
    std::unique_ptr<FontService> createFontService(const std::filesystem::path&) override { return nullptr; }
    std::unique_ptr<AudioDevice> openAudio(const std::string& recordTo, std::string& error) override {
        if (!recordTo.empty()) {
            error = "this backend records no sound";
            return nullptr;
        }
        return std::make_unique<NullAudioDevice>();
    }
    std::string finishAudio(AudioDevice&) override { return {}; }
    std::unique_ptr<ShareTarget> createShareTarget(Engine&) override {
        return std::make_unique<TraceShareTarget>();
    }
    std::unique_ptr<SaveTransfer> createSaveTransfer(Engine&, SaveUpload) override { return nullptr; }
    void run(Engine& engine, uint64_t frames) override { engine.run(frames); }

  private:
    HeadlessPlatform platform_;
};

}  // namespace

void prepareBackendMemory() {}

bool prepareBackendStorage(StorageHandover) {
    return false;
}

bool canOpenWindow(EnvFn) {
    return true;
}

std::unique_ptr<Backend> createBackend(BackendRequest request, std::string&) {
    return std::make_unique<DummyBackend>(std::move(request));
}

void tellStartFailure(const std::string&) {}

}  // namespace tamago
