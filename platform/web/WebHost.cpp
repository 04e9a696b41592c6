#include "platform/web/WebHost.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

// What the page still fetches after the game has started (index.html: the tunes, the pictures of the
// screens past the title, the other language's font), by path.
bool pageFetching(const std::filesystem::path& path) {
    return EM_ASM_INT({ return Module.tamagoArriving && Module.tamagoArriving(UTF8ToString($0)) ? 1 : 0; },
                      path.c_str()) != 0;
}

bool pageFetchingPictures() {
    return EM_ASM_INT({ return Module.tamagoPicturesArriving && Module.tamagoPicturesArriving() ? 1 : 0; }) !=
           0;
}

// What the player chose in the page's file chooser, filled by the page (tamago_upload_space, then
// tamago_upload_chosen) and handed to the program at the start of the next frame.
struct ChosenUpload {
    std::vector<uint8_t> buffer;  // the name's UTF-8 then the file's bytes, or the line saying why not
    size_t nameLength = 0;
    bool readable = false;
    bool ready = false;
};
ChosenUpload chosenUpload;
void (*uploadChosen)(Engine&, std::span<const uint8_t>, const std::string&, const std::string&) = nullptr;

void deliverUpload(Engine& engine) {
    if (!chosenUpload.ready) return;
    chosenUpload.ready = false;
    const std::vector<uint8_t> got = std::move(chosenUpload.buffer);
    chosenUpload.buffer.clear();
    if (!uploadChosen) return;
    const std::span<const uint8_t> all(got);
    const size_t nameLength = std::min(chosenUpload.nameLength, got.size());
    const std::string name(all.begin(), all.begin() + std::ptrdiff_t(nameLength));
    if (chosenUpload.readable)
        uploadChosen(engine, all.subspan(nameLength), name, {});
    else
        uploadChosen(engine, {}, {}, std::string(all.begin(), all.end()));
}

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
    // A file the player chose since the last frame.
    deliverUpload(engine);
    const int ran = engine.runDueFrames(emscripten_get_now() / 1000.0);
    // The engine frames run so far, for tools that time the page's frames (bench/web); then the sound
    // output mixes ahead what the frames asked for (platform/web/audio-out.js).
    EM_ASM(
        {
            Module.tamagoFramesRun = (Module.tamagoFramesRun || 0) + $0;
            if (Module.tamagoAfterFrames) Module.tamagoAfterFrames($0 / $1);
        },
        ran, engine.targetFrameRate());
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

bool webOfferDownload(std::span<const uint8_t> bytes, const std::string& name) {
    return EM_ASM_INT(
               {
                   return Module.tamagoDownload
                              ? Module.tamagoDownload(HEAPU8.slice($0, $0 + $1), UTF8ToString($2))
                              : 0;
               },
               bytes.data(), int(bytes.size()), name.c_str()) != 0;
}

void webRequestUpload() {
    EM_ASM({
        if (Module.tamagoUpload) Module.tamagoUpload();
    });
}

void onWebUpload(void (*chosen)(Engine&, std::span<const uint8_t>, const std::string&, const std::string&)) {
    uploadChosen = chosen;
}

void webStartFailed(const std::string& message) {
    EM_ASM(
        {
            if (Module.tamagoStartFailed) Module.tamagoStartFailed(UTF8ToString($0));
        },
        message.c_str());
}

std::string pageLog() {
    const int size = EM_ASM_INT({
        Module.tamagoReportLog = Module.tamagoLogText ? Module.tamagoLogText() : '';
        return lengthBytesUTF8(Module.tamagoReportLog);
    });
    std::string out(size_t(size > 0 ? size : 0), '\0');
    EM_ASM(
        {
            stringToUTF8(Module.tamagoReportLog, $0, $1 + 1);
            delete Module.tamagoReportLog;
        },
        out.data(), int(out.size()));
    return out;
}

void runInBrowser(Engine& engine) {
    // 0: at the display's refresh (requestAnimationFrame); 1: main returns no more. The runtime leaves
    // it by an unwind that runs the cleanups of the frames it passes, so what the frames use must not
    // live on the stack (app/main.cpp holds it on the heap).
    setArrivalHooks({pageFetching, pageFetchingPictures});
    emscripten_set_main_loop_arg(frame, &engine, 0, 1);
    __builtin_unreachable();
}

}  // namespace tamago

// For the page's file chooser (platform/web/pre.js): room for `size` bytes, which the page fills with
// the chosen file's name (UTF-8) followed by its bytes, or with a line saying why it could not be read;
// then the page says which it was. The program takes it at the start of its next frame.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* tamago_upload_space(int size) {
    tamago::chosenUpload.ready = false;
    tamago::chosenUpload.buffer.assign(size_t(std::max(size, 0)), 0);
    return tamago::chosenUpload.buffer.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void tamago_upload_chosen(int nameLength, int readable) {
    tamago::chosenUpload.nameLength = size_t(std::max(nameLength, 0));
    tamago::chosenUpload.readable = readable != 0;
    tamago::chosenUpload.ready = true;
}
