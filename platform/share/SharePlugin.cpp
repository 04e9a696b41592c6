// The share component: capture at the end of the frame, compose the text, hand the share on.
#include "platform/share/SharePlugin.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/world/ScreenCapture.h"

namespace tamago {

// Pushes two entries for each share, the second an empty string when there is no picture, so the
// entries can be read in pairs.
void TraceShareTarget::share(Engine& engine, const ShareItem& item) {
    engine.trace().push("share", item.text);
    engine.trace().push("share", item.image ? item.image->string() : std::string());
}

void SharePlugin::start() {
    // A link that is already set wins over the build settings.
    if (!link.empty()) return;
    auto text = engine().resources().readText("settings/build.json");
    if (!text) return;
    // With exceptions off, malformed JSON yields a discarded value that fails is_object(), so the
    // link just stays empty.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_object() && doc.contains("shareLink") && doc["shareLink"].is_string())
        link = doc["shareLink"].get<std::string>();
}

std::filesystem::path SharePlugin::cachePicturePath() const {
    return engine().dataDir() / "cache" / "share.png";
}

// Only starts the routine: a Share later in the same frame still goes by the previous capture's
// result.
void SharePlugin::CaptureScreenshot() {
    startRoutine(capture());
}

Routine SharePlugin::capture() {
    co_await waitForEndOfFrame();
    std::error_code ec;
    std::filesystem::create_directories(cachePicturePath().parent_path(), ec);
    // Each capture overwrites the flag, so a failure after an earlier success makes Share send no
    // cached picture.
    captured_ = captureScreenToFile(engine(), cachePicturePath());
    if (!captured_) std::fprintf(stderr, "tamago: the screen could not be captured for sharing\n");
}

// With hashTag "egg" and link "L", "Hi" becomes "Hi #egg L"; an empty part drops its separator
// too.
std::string SharePlugin::composeText(const std::string& text) const {
    std::string out = text;
    if (!hashTag.empty()) out += " #" + hashTag;
    if (!link.empty()) out += " " + link;
    return out;
}

void SharePlugin::Share(const std::string& text, const std::optional<std::string>& imagePath) {
    ShareItem item{composeText(text), std::nullopt};
    if (imagePath)
        item.image = std::filesystem::path(*imagePath);
    else if (captured_)
        item.image = cachePicturePath();
    // With no target installed, the share is dropped silently.
    if (ShareTarget* target = engine().service<ShareTarget>()) target->share(engine(), item);
}

void registerShareKinds(Registry& registry) {
    registry.add<SharePlugin>("SharePlugin")
        .field("hashTag", &SharePlugin::hashTag)
        .field("link", &SharePlugin::link)
        .op("CaptureScreenshot", &SharePlugin::CaptureScreenshot)
        .op("ShareText", &SharePlugin::ShareText);
}

}  // namespace tamago
