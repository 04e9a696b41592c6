// Clipboard, pictures folder and the on-screen notice of a desktop share.
#include "platform/share/DesktopShare.h"

#include <cmath>
#include <ctime>
#include <fstream>

#include "engine/Files.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Font.h"

namespace tamago {

namespace fs = std::filesystem;

DesktopShareTarget::DesktopShareTarget(Engine& engine, std::function<bool(const std::string&)> setClipboard,
                                       EnvFn env)
    : engine_(engine), setClipboard_(std::move(setClipboard)), env_(std::move(env)) {
    gui_.attach(&engine);
    engine.setService<ShareTarget>(this);
    engine.addDrawPass(this);
}

DesktopShareTarget::~DesktopShareTarget() {
    engine_.removeDrawPass(this);
    if (engine_.service<ShareTarget>() == this) engine_.setService<ShareTarget>(nullptr);
}

namespace {

// XDG_PICTURES_DIR="$HOME/Pictures" from a user-dirs.dirs file; empty when it has none.
fs::path fromUserDirs(const fs::path& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (!v.empty() && v.front() == '/') return v;
    }
    return {};
}

std::string stamp() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

fs::path DesktopShareTarget::picturesFolder(const EnvFn& env) {
    const char* home = env("HOME");
    const std::string homeDir = home && *home ? home : "/tmp";
    if (const char* p = env("XDG_PICTURES_DIR"); p && *p == '/') return fs::path(p) / "Tamago";
    const char* config = env("XDG_CONFIG_HOME");
    const fs::path configDir = config && *config == '/' ? fs::path(config) : fs::path(homeDir) / ".config";
    if (fs::path named = fromUserDirs(configDir / "user-dirs.dirs", homeDir); !named.empty())
        return named / "Tamago";
    return fs::path(homeDir) / "Pictures" / "Tamago";
}

void DesktopShareTarget::share(Engine& engine, const ShareItem& item) {
    const bool copiedText = setClipboard_ && setClipboard_(item.text);
    lastPicture_.clear();
    std::error_code ec;
    if (item.image && fs::is_regular_file(*item.image, ec)) {
        const fs::path folder = picturesFolder(env_);
        fs::create_directories(folder, ec);
        // Each picture is a new file under a free name: an existing one, or a link planted under that
        // name, is never written through; when all 99 names of this second are taken none is saved.
        const std::string base = "tamago-" + stamp();
        if (const auto bytes = readFileBytes(*item.image)) {
            bool taken = true;
            for (int n = 1; taken && n < 100; ++n) {
                const fs::path target = folder / (base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png");
                if (writeNewFile(target, *bytes, &taken)) lastPicture_ = target;
            }
        }
    }
    // In the player's language: Traditional Chinese for the Chinese systems, Japanese otherwise.
    const bool zh = engine.language() == SystemLanguage::ChineseTraditional ||
                    engine.language() == SystemLanguage::Chinese;
    std::string notice = copiedText ? (zh ? "已將分享文字複製到剪貼簿" : "シェアする文をコピーしました")
                                    : (zh ? "無法使用剪貼簿" : "クリップボードが使えません");
    if (!lastPicture_.empty()) {
        // The folder and the file name on lines of their own (the home folder as "~"), so a long
        // path breaks at its separators and never inside a name.
        std::string folder = lastPicture_.parent_path().string();
        const char* home = env_ ? env_("HOME") : nullptr;
        if (home && *home == '/') {
            const std::string h = fs::path(home).lexically_normal().string();
            if (folder.size() > h.size() && folder.compare(0, h.size(), h) == 0 && folder[h.size()] == '/')
                folder = "~" + folder.substr(h.size());
        }
        notice += (zh ? "\n圖片已存到：\n" : "\n画像の保存先：\n") + folder + "/\n" +
                  lastPicture_.filename().string();
    } else if (item.image)
        notice += zh ? "\n圖片無法儲存" : "\n画像を保存できませんでした";
    notice_ = notice;
    noticeUntil_ = engine.time().realtimeSinceStartup() + 4.0;
}

RectF DesktopShareTarget::noticeRect(float sw, float sh) {
    const float d = std::max(1.0f, std::min(sw / 360.0f, sh / 640.0f));
    const float w = std::min(sw * 0.9f, 340 * d), h = 96 * d;
    return {(sw - w) / 2, sh * 0.45f - h / 2, w, h};
}

void DesktopShareTarget::draw(Engine& engine, RenderDevice* device) {
    if (!device || notice_.empty() || engine.time().realtimeSinceStartup() > noticeUntil_) return;
    const float sw = float(engine.screenWidth()), sh = float(engine.screenHeight());
    const float d = std::max(1.0f, std::min(sw / 360.0f, sh / 640.0f));
    const RectF box = noticeRect(sw, sh);
    gui_.whiteRect(box, {0x5a / 255.f, 0x3a / 255.f, 0x22 / 255.f, 0.92f});
    GuiStyle style{int(std::lround(12 * d)), {1, 0.965f, 0.878f, 1}, LineAlign::Center, true};
    gui_.label({box.x + 8 * d, box.y + 14 * d, box.w - 16 * d, box.h - 20 * d}, notice_, style);
    if (auto* texts = engine.service<TextCache>()) GuiPass(gui_, *texts).draw(engine, device);
    gui_.clear();
}

}  // namespace tamago
