// The share plug-in: captures the screen into its cache picture at the end of a frame, and hands a text
// (with the hash tag and the configured link) and an optional picture to the platform's way of
// sharing. A phone backend puts its system share sheet behind `ShareSink`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/engine/Component.h"

namespace tamago {

class Engine;

// What one share hands over: the finished text and a picture file (empty: none).
struct ShareRequest {
    std::string text;
    std::filesystem::path image;
};

// The platform's share dialog. Answers the short notice to show, or "" for none.
class ShareSink {
  public:
    virtual ~ShareSink() = default;
    virtual std::string share(Engine& engine, const ShareRequest& request) = 0;
};

// Kind "SharePlugin".
class SharePlugin : public Component {
  public:
    std::string hashTag;
    std::string link;  // empty: the build settings' "shareLink"
    float noticeSeconds = 3.5f;

    // The cached capture is written at the end of the current frame.
    void CaptureScreenshot();
    // Shares `text` + " #" + hashTag (when set) + the link, with `imagePath`, or with the cached capture
    // when `imagePath` is none and a capture was made.
    void Share(const std::string& text, std::optional<std::filesystem::path> imagePath);

    std::filesystem::path cachePath() const;
    bool hasCapture() const { return captured_; }
    // The text as the dialog receives it.
    std::string composeText(const std::string& text) const;

    void update() override;
    void onGui() override;

  private:
    std::string configuredLink() const;

    bool captured_ = false;
    std::string notice_;
    float noticeLeft_ = 0;
};

// Desktop: the text to the clipboard, the picture copied into the user's pictures folder
// ($XDG_PICTURES_DIR/Tamago, else ~/Pictures/Tamago), and a notice that says where.
class DesktopShareSink : public ShareSink {
  public:
    std::string share(Engine& engine, const ShareRequest& request) override;
    // The folder pictures go to, from the environment and the user's folder settings.
    static std::filesystem::path picturesFolder();
};

void registerShareKinds(class Registry& registry);

}  // namespace tamago
