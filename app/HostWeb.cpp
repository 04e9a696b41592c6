#include "app/Host.h"

#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "game/progress/GameDataManager.h"
#include "game/progress/SaveNoticeScript.h"
#include "platform/web/WebHost.h"

namespace tamago::host {

bool hasDisplay(const char* (*)(const char*)) {
    return true;  // the page's canvas
}

const bool kKeepsReports = false;

void tellStartFailure(const std::string& message) {
    webStartFailed(message);
}

namespace {

// The page's storage changed hands between tabs: the settings and the save are read again from what the
// other tab stored before this one writes, or this tab stops writing.
void storageChanged(Engine& engine, bool held) {
    GameDataManager* progress = GameDataManager::Instance(engine);
    if (held) {
        engine.prefs() = Prefs(engine.prefs().file());
        if (progress) progress->retakeDataFolder();
    } else if (progress) {
        progress->releaseDataFolder("another tamago tab took the progress over");
    }
}

// The save carried in the page: an export is a download of tamago-save.sav, an import the page's file
// chooser, whose file reaches the game between frames.
class WebSaveTransfer : public SaveTransfer {
  public:
    std::string offerDownload(std::span<const uint8_t> bytes, const std::string& name) override {
        return webOfferDownload(bytes, name) ? name : std::string();
    }
    void requestUpload() override { webRequestUpload(); }
};

void uploadChosen(Engine& engine, std::span<const uint8_t> bytes, const std::string& name,
                  const std::string& unreadable) {
    if (unreadable.empty())
        GameDataManager::importOffered(engine, bytes, name);
    else
        GameDataManager::importUnreadable(engine, unreadable);
}

}  // namespace

void prepareMemory() {}

void prepareStorage() {
    installWebStorage();
    onWebStorageChange(storageChanged);
    // The page tells the player itself, at the top, that another tab holds the game.
    SaveNoticeScript::folderBusyToldByPage = true;
}

bool pageSafeArea(int screenWidth, int screenHeight, RectF& fromTopLeft) {
    return webSafeArea(screenWidth, screenHeight, fromTopLeft);
}

std::unique_ptr<ShareTarget> createWindowShare(Engine&) {
    return createWebShareTarget();
}

std::unique_ptr<SaveTransfer> createSaveTransfer(Engine&) {
    onWebUpload(uploadChosen);
    return std::make_unique<WebSaveTransfer>();
}

void run(Engine& engine, uint64_t) {
    tellPageLanguage(GameDataManager::languageIndexFor(engine.language()));
    runInBrowser(engine);
}

}  // namespace tamago::host
