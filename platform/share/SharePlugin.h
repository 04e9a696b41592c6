// The share plug-in: a component that captures the finished frame into its cache picture and shares a
// text (with its hash tag and the configured link) and a picture. Where a share goes is the app's
// choice of ShareTarget: the desktop puts the text on the clipboard and the picture into the user's
// pictures folder; headless runs record it in the trace ("share": the text, then the picture's path).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/KindInfo.h"

namespace tamago {

class Engine;

// One share as the plug-in hands it on: the whole text and the picture (none without one).
struct ShareItem {
    std::string text;
    std::optional<std::filesystem::path> image;
};

class ShareTarget {
  public:
    virtual ~ShareTarget() = default;
    virtual void share(Engine& engine, const ShareItem& item) = 0;
};

// Records shares in the trace, for tests and headless runs.
class TraceShareTarget : public ShareTarget {
  public:
    void share(Engine& engine, const ShareItem& item) override;
};

class SharePlugin : public Component {
  public:
    std::string hashTag;
    // The link appended to every share; empty: the build settings' "shareLink".
    std::string link;

    void start() override;
    // Captures the screen into the cache picture at the end of this frame.
    void CaptureScreenshot();
    // Shares `text`, " #" and the hash tag (when set) and the link, with the picture at `imagePath`,
    // or the cached capture when none is given and one was made.
    void Share(const std::string& text, const std::optional<std::string>& imagePath = std::nullopt);
    // Operation for scene data: shares the text with the cached capture.
    void ShareText(const std::string& text) { Share(text); }

    // The whole text a share sends.
    std::string composeText(const std::string& text) const;
    std::filesystem::path cachePicturePath() const;
    bool hasCapture() const { return captured_; }

  private:
    Routine capture();
    bool captured_ = false;
};

void registerShareKinds(Registry& registry);

}  // namespace tamago
