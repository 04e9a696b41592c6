#include "app/Host.h"

#include <cstdlib>

#include "engine/Engine.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/share/DesktopShare.h"

namespace tamago::host {

bool hasDisplay(const char* (*env)(const char*)) {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* s = env(v); s && *s) return true;
    return false;
}

const bool kKeepsReports = true;

void prepareStorage() {}

void tellStartFailure(const std::string&) {}

bool pageSafeArea(int, int, RectF&) {
    return false;
}

std::unique_ptr<ShareTarget> createWindowShare(Engine& engine) {
    return std::make_unique<DesktopShareTarget>(engine, setSdlClipboardText,
                                                [](const char* name) { return std::getenv(name); });
}

void run(Engine& engine, uint64_t frames) {
    engine.run(frames);
}

}  // namespace tamago::host
