#include "app/Host.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/Engine.h"
#include "engine/Files.h"
#include "game/progress/GameDataManager.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/share/DesktopShare.h"

namespace tamago::host {

bool hasDisplay(const char* (*env)(const char*)) {
    // A variable that is set but empty counts as no display.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* s = env(v); s && *s) return true;
    return false;
}

const bool kKeepsReports = true;

void prepareStorage() {}

void prepareMemory() {
#if defined(__GLIBC__)
    // Pictures, rendered strings and prescaled copies are blocks of 128 KB and more that come and go
    // as scenes change. The allocator maps such blocks on their own and unmaps them when freed, but by
    // default it raises that threshold each time one is freed, so later ones come from the heap,
    // which keeps its peak: the window's memory then climbs at each scene change. A fixed threshold
    // gives every large block back when it goes.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void tellStartFailure(const std::string&) {}

bool pageSafeArea(int, int, RectF&) {
    return false;
}

std::unique_ptr<ShareTarget> createWindowShare(Engine& engine) {
    return std::make_unique<DesktopShareTarget>(engine, setSdlClipboardText,
                                                [](const char* name) { return std::getenv(name); });
}

namespace {

// The exported save is a file beside the data folder (~/.local/share/tamago-save.sav by default),
// where an import also looks for one: a place the player can reach, outside the folder the game
// rewrites.
class DesktopSaveTransfer : public SaveTransfer {
  public:
    explicit DesktopSaveTransfer(Engine& engine) : engine_(engine) {}
    std::string offerDownload(std::span<const uint8_t> bytes, const std::string& name) override {
        const std::filesystem::path to = place(name);
        return writeFileAtomically(to, bytes, kPrivateFile) ? to.string() : std::string();
    }
    void requestUpload() override {
        const std::filesystem::path from = place(GameDataManager::kExportName);
        FileReadError error;
        if (auto bytes = readFileBytes(from, size_t{1} << 20, &error))
            GameDataManager::importOffered(engine_, *bytes, from.string());
        else
            GameDataManager::importUnreadable(engine_, "cannot read " + describeReadError(from, error));
    }

  private:
    std::filesystem::path place(const std::string& name) const {
        return engine_.dataDir().lexically_normal().parent_path() / name;
    }
    Engine& engine_;
};

}  // namespace

std::unique_ptr<SaveTransfer> createSaveTransfer(Engine& engine) {
    return std::make_unique<DesktopSaveTransfer>(engine);
}

void run(Engine& engine, uint64_t frames) {
    engine.run(frames);
}

}  // namespace tamago::host
