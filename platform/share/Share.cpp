// The share plug-in and its desktop sink.
#include "platform/share/Share.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Routine.h"
#include "platform/engine/gui/Gui.h"
#include "platform/engine/world/ScreenCapture.h"

namespace tamago {

namespace fs = std::filesystem;

namespace {

// Captures the screen to a cache picture, composes the share text and passes both to whichever
// ShareSink the engine has as a service. The sink answers with a notice string, which the
// component keeps and draws in its GUI pass until its timer runs out. The desktop sink puts the
// text on the clipboard and copies the picture into the user's pictures folder. A capture finishes
// only at the end of a frame, so a share that should carry it has to come after that.
Routine captureAtEndOfFrame(Engine& engine, fs::path file, bool* done) {
    // `file` is held by value, so the path stays valid in the suspended coroutine after
    // CaptureScreenshot has returned.
    co_await waitForEndOfFrame();
    *done = captureScreenToFile(engine, file);
}

}  // namespace

fs::path SharePlugin::cachePath() const {
    return engine().dataDir() / "share_capture.png";
}

void SharePlugin::CaptureScreenshot() {
    // Cleared first, so a Share made before the frame ends goes without a cached picture instead
    // of claiming the earlier capture.
    captured_ = false;
    startRoutine(captureAtEndOfFrame(engine(), cachePath(), &captured_));
}

// A link set on the component wins; otherwise the settings are read again on each call. A missing
// file, broken JSON or a value that is not a string all give an empty link.
std::string SharePlugin::configuredLink() const {
    if (!link.empty()) return link;
    auto text = engine().resources().readText("settings/build.json");
    if (!text) return {};
    // With exceptions turned off, bad JSON yields a discarded value, which the is_object test
    // below rejects.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("shareLink") || !doc["shareLink"].is_string()) return {};
    return doc["shareLink"].get<std::string>();
}

// Text "Hi" with hash tag "egg" gives "Hi #egg", then a space and the link if there is one.
std::string SharePlugin::composeText(const std::string& text) const {
    std::string out = text;
    if (!hashTag.empty()) out += " #" + hashTag;
    if (const std::string l = configuredLink(); !l.empty()) out += " " + l;
    return out;
}

void SharePlugin::Share(const std::string& text, std::optional<fs::path> imagePath) {
    ShareRequest request{composeText(text), {}};
    if (imagePath)
        request.image = *imagePath;
    else if (captured_)
        request.image = cachePath();
    // Two entries are pushed per share, even without a sink; an empty second one means no picture.
    engine().trace().push("share", request.text);
    engine().trace().push("share", request.image.string());
    if (ShareSink* sink = engine().service<ShareSink>()) {
        notice_ = sink->share(engine(), request);
        // An empty answer also ends a notice still showing from an earlier share.
        noticeLeft_ = notice_.empty() ? 0 : noticeSeconds;
    }
}

void SharePlugin::update() {
    // Counts in unscaled time, so slowing or pausing the game's clock does not hold the notice on
    // screen.
    if (noticeLeft_ > 0) noticeLeft_ -= engine().time().unscaledDeltaTime();
}

void SharePlugin::onGui() {
    if (noticeLeft_ <= 0 || notice_.empty()) return;
    Gui* gui = engine().service<Gui>();
    if (!gui) return;
    const float w = float(engine().screenWidth()), h = float(engine().screenHeight());
    const float margin = w * 0.05f, boxH = std::max(64.0f, h * 0.09f);
    const RectF box{margin, h - boxH - h * 0.12f, w - 2 * margin, boxH};
    // Full strength until the last 0.4 seconds, then a linear fade: 0.2 seconds left gives 0.5,
    // for the box and the text alike.
    const float fade = std::min(1.0f, noticeLeft_ / 0.4f);
    gui->whiteRect(box, {0.35f, 0.23f, 0.13f, 0.92f * fade});
    GuiStyle style;
    style.fontSize = int(std::max(14.0f, boxH * 0.28f));
    style.color = {1, 0.96f, 0.88f, fade};
    style.align = LineAlign::Center;
    style.wrap = true;
    gui->label({box.x + 12, box.y + boxH * 0.18f, box.w - 24, boxH * 0.7f}, notice_, style);
}

fs::path DesktopShareSink::picturesFolder() {
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return fs::path(xdg) / "Tamago";
    const char* home = std::getenv("HOME");
    const fs::path homeDir = home && *home ? fs::path(home) : fs::temp_directory_path();
    // The user's folder settings name the pictures folder as XDG_PICTURES_DIR="$HOME/…".
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::ifstream dirs((config && *config ? fs::path(config) : homeDir / ".config") / "user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The key includes the opening quote, so the size test demands a separate closing one and
        // keeps the length subtraction below from wrapping.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // Only a leading $HOME is expanded: "$HOME/Bilder" with home /home/u becomes
        // /home/u/Bilder. Values that are still not absolute are passed over.
        if (value.rfind("$HOME", 0) == 0) value = homeDir.string() + value.substr(5);
        if (!value.empty() && value.front() == '/') return fs::path(value) / "Tamago";
    }
    return homeDir / "Pictures" / "Tamago";
}

std::string DesktopShareSink::share(Engine& engine, const ShareRequest& request) {
    const bool copied = engine.platform() && engine.platform()->setClipboardText(request.text);
    const bool chinese = engine.language() == SystemLanguage::ChineseTraditional ||
                         engine.language() == SystemLanguage::Chinese;
    std::string notice = copied ? (chinese ? "已將分享文字複製到剪貼簿" : "シェアする文をコピーしました")
                                : (chinese ? "無法使用剪貼簿" : "クリップボードが使えません");
    if (!request.image.empty()) {
        // The error_code overloads turn file system failures into the "could not be saved" notice
        // instead of exceptions. The folder's own result needs no check, since the copy fails
        // without it.
        std::error_code ec;
        const fs::path folder = picturesFolder();
        fs::create_directories(folder, ec);
        const fs::path target = folder / ("tamago-" + std::to_string(engine.frame()) + ".png");
        if (fs::is_regular_file(request.image, ec) &&
            fs::copy_file(request.image, target, fs::copy_options::overwrite_existing, ec))
            notice += (chinese ? "\n圖片：" : "\n画像：") + target.string();
        else
            notice += chinese ? "\n圖片無法儲存" : "\n画像を保存できませんでした";
    }
    return notice;
}

void registerShareKinds(Registry& registry) {
    registry.add<SharePlugin>("SharePlugin")
        .field("hashTag", &SharePlugin::hashTag)
        .field("link", &SharePlugin::link)
        .field("noticeSeconds", &SharePlugin::noticeSeconds);
}

}  // namespace tamago
