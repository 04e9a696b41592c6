// The desktop's share: the text goes to the clipboard, the picture is copied into the user's pictures
// folder ($XDG_PICTURES_DIR/Tamago, else the folder user-dirs.dirs names, else ~/Pictures/Tamago), and
// a short notice on the screen says where. Installs itself as the engine's ShareTarget while it lives.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/gui/Gui.h"
#include "platform/share/SharePlugin.h"

namespace tamago {

class DesktopShareTarget : public ShareTarget, public DrawPass {
  public:
    using EnvFn = std::function<const char*(const char*)>;
    // `setClipboard` answers whether the text reached the clipboard.
    DesktopShareTarget(Engine& engine, std::function<bool(const std::string&)> setClipboard, EnvFn env);
    ~DesktopShareTarget() override;
    DesktopShareTarget(const DesktopShareTarget&) = delete;
    DesktopShareTarget& operator=(const DesktopShareTarget&) = delete;

    void share(Engine& engine, const ShareItem& item) override;
    int order() const override { return draw_order::kOverlay + 10; }
    void draw(Engine& engine, RenderDevice* device) override;

    // Where pictures go for an environment.
    static std::filesystem::path picturesFolder(const EnvFn& env);
    const std::string& notice() const { return notice_; }
    // Where the notice shows on a screen (pixels from the top-left): a little above the middle, over
    // the result's dish picture, clear of the banner at the top and the buttons at the bottom.
    static RectF noticeRect(float screenWidth, float screenHeight);
    // The copied picture of the last share (empty when none was copied).
    const std::filesystem::path& lastPicture() const { return lastPicture_; }

  private:
    Engine& engine_;
    std::function<bool(const std::string&)> setClipboard_;
    EnvFn env_;
    Gui gui_;
    std::string notice_;
    double noticeUntil_ = 0;
    std::filesystem::path lastPicture_;
};

}  // namespace tamago
