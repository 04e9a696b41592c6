#include "app/Host.h"

#include "platform/web/WebHost.h"

namespace tamago::host {

bool hasDisplay(const char* (*)(const char*)) {
    return true;  // the page's canvas
}

const bool kKeepsReports = false;

void tellStartFailure(const std::string& message) {
    webStartFailed(message);
}

void prepareStorage() {
    installWebStorage();
}

bool pageSafeArea(int screenWidth, int screenHeight, RectF& fromTopLeft) {
    return webSafeArea(screenWidth, screenHeight, fromTopLeft);
}

std::unique_ptr<ShareTarget> createWindowShare(Engine&) {
    return createWebShareTarget();
}

std::unique_ptr<SaveTransfer> createSaveTransfer(Engine&) {
    return nullptr;
}

void run(Engine& engine, uint64_t) {
    runInBrowser(engine);
}

}  // namespace tamago::host
