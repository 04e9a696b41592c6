#include "platform/web/WebHost.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/Files.h"

namespace tamago {

namespace {

// The page stores each file the program wrote, by its path (platform/web/storage.js).
void storeFile(const std::filesystem::path& path) {
    EM_ASM(
        {
            if (Module.tamagoStore) Module.tamagoStore(UTF8ToString($0));
        },
        path.c_str());
}

bool heldByOtherTab(const std::filesystem::path&, std::string* why) {
    const bool other = EM_ASM_INT({ return Module.tamagoOtherTab ? 1 : 0; }) != 0;
    if (other && why) *why = "another tamago tab holds the progress (the page says so)";
    return other;
}

void (*storageChanged)(Engine&, bool held) = nullptr;

class WebShareTarget : public ShareTarget {
  public:
    void share(Engine&, const ShareItem& item) override {
        std::vector<uint8_t> png;
        if (item.image)
            if (auto bytes = readFileBytes(*item.image)) png = std::move(*bytes);
        EM_ASM(
            {
                const text = UTF8ToString($0);
                const png = $2 > 0 ? HEAPU8.slice($1, $1 + $2) : null;
                if (Module.tamagoShare) Module.tamagoShare(text, png);
            },
            item.text.c_str(), png.data(), int(png.size()));
    }
};

void frame(void* arg) {
    Engine& engine = *static_cast<Engine*>(arg);
    // The page's storage changed hands (another tab closed, or the player moved the game between
    // tabs) since the last frame: the program takes the data folder and reads it again, or lets go.
    static int takeovers = 0, releases = 0;
    const int nowTaken = EM_ASM_INT({ return Module.tamagoStorageTakeovers | 0; });
    const int nowReleased = EM_ASM_INT({ return Module.tamagoStorageReleased | 0; });
    if (storageChanged && nowReleased != releases) storageChanged(engine, false);
    if (storageChanged && nowTaken != takeovers) storageChanged(engine, true);
    takeovers = nowTaken;
    releases = nowReleased;
    const int ran = engine.runDueFrames(emscripten_get_now() / 1000.0);
    // The engine frames run so far, for tools that time the page's frames (bench/web).
    EM_ASM({ Module.tamagoFramesRun = (Module.tamagoFramesRun || 0) + $0; }, ran);
    if (engine.quitRequested()) {
        std::puts("tamago: the game ended");
        emscripten_cancel_main_loop();
        EM_ASM({
            if (Module.tamagoEnded) Module.tamagoEnded();
        });
    }
}

}  // namespace

void installWebStorage() {
    // The runtime starts with a mask of 0777, which would store every save unreadable (mode 0) and
    // refuse it to the next visit; a desktop's usual mask instead.
    ::umask(022);
    setStorageHooks({storeFile, heldByOtherTab});
}

void onWebStorageChange(void (*changed)(Engine&, bool held)) {
    storageChanged = changed;
}

void tellPageLanguage(int languageIndex) {
    EM_ASM({ Module.tamagoLanguageIndex = $0; }, languageIndex);
}

std::unique_ptr<ShareTarget> createWebShareTarget() {
    return std::make_unique<WebShareTarget>();
}

bool webSafeArea(int screenWidth, int screenHeight, RectF& fromTopLeft) {
    // Insets in CSS pixels (top, right, bottom, left), scaled to the canvas's pixels.
    double inset[4] = {0, 0, 0, 0};
    const double cssWidth = EM_ASM_DOUBLE({ return Module.tamagoSafeInsetsInto($0); }, inset);
    if (cssWidth <= 0 || (inset[0] == 0 && inset[1] == 0 && inset[2] == 0 && inset[3] == 0)) return false;
    const double scale = screenWidth / cssWidth;
    const float top = float(inset[0] * scale), right = float(inset[1] * scale);
    const float bottom = float(inset[2] * scale), left = float(inset[3] * scale);
    fromTopLeft = {left, top, float(screenWidth) - left - right, float(screenHeight) - top - bottom};
    return fromTopLeft.w > 0 && fromTopLeft.h > 0;
}

void webStartFailed(const std::string& message) {
    EM_ASM(
        {
            if (Module.tamagoStartFailed) Module.tamagoStartFailed(UTF8ToString($0));
        },
        message.c_str());
}

void runInBrowser(Engine& engine) {
    // 0: at the display's refresh (requestAnimationFrame); 1: main's stack stays as it is, so the
    // objects it made live on while the page runs the frames.
    emscripten_set_main_loop_arg(frame, &engine, 0, 1);
    __builtin_unreachable();
}

}  // namespace tamago
