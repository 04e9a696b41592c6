// The window's drawing: each frame's commands are recorded and compared with the frame on screen.
// A frame that draws the same as the one shown is not drawn or presented at all; on a target that
// keeps its picture between presents (SDL's software renderer drawing into the window), a frame that
// differs in a few places is redrawn only inside the rectangle those places cover.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Render.h"

namespace tamago {

class SdlRenderDevice;

class RetainedRenderDevice final : public RenderDevice {
  public:
    // `keepsPicture`: the target still holds the last presented frame when the next one is drawn.
    // `presentRect`, when given, shows only a rectangle of such a target (else present() shows all).
    RetainedRenderDevice(SdlRenderDevice& inner, bool keepsPicture,
                         std::function<void(const RectI&)> presentRect = {});

    std::shared_ptr<Texture> createTexture(const Image& image) override;
    int width() const override;
    int height() const override;
    void clear(Color color) override;
    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                       BlendMode blend) override;
    void setClip(std::optional<RectI> clip) override;
    Image readPixels() override;
    void present() override;

    // The picture on screen was lost or spoilt (exposed, resized): the next frame is drawn whole.
    void invalidate() { whole_ = true; }
    // Draws the frame last presented again, whole, and answers its pixels: what the screen should
    // show (for checks). Call between frames.
    Image redrawShown();

    struct Stats {
        uint64_t presents = 0;   // frames shown
        uint64_t unchanged = 0;  // frames that drew what was on screen: neither drawn nor presented
        uint64_t partial = 0;    // frames redrawn inside a rectangle only
        uint64_t commands = 0;   // draw commands handed to the renderer
        uint64_t pixels = 0;     // pixels of the rectangles redrawn (whole frames count the target)
    };
    const Stats& stats() const { return stats_; }

  private:
    struct Command {
        enum class Kind { Clear, Clip, Draw } kind = Kind::Draw;
        Color color{};              // Clear
        std::optional<RectI> clip;  // Clip; for a Draw, the clip it is drawn with
        const Texture* texture = nullptr;
        std::shared_ptr<const Texture> keep;  // holds the picture until the frame is replaced
        BlendMode blend = BlendMode::Alpha;
        uint32_t v0 = 0, vn = 0, i0 = 0, in = 0;
        RectF box{};        // target pixels it may touch
        bool exact = true;  // draws the same pixels when cut by a clip as when whole
    };
    struct Frame {
        std::vector<Command> commands;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        void reset(const std::optional<RectI>& clip);
    };

    bool same(const Command& a, const Frame& fa, const Command& b, const Frame& fb) const;
    // Decides what of the recorded frame to draw and draws it; answers the rectangle to show, none
    // when the frame draws what is on screen.
    std::optional<RectI> submit();
    void replay(const Frame& frame, const std::optional<RectI>& within);
    bool exactCopy(const Texture* texture, std::span<const Vertex> v, std::span<const int> idx) const;

    SdlRenderDevice& inner_;
    bool keepsPicture_;
    std::function<void(const RectI&)> presentRect_;
    Frame shown_, frame_;
    std::optional<RectI> clip_;
    bool whole_ = true;    // the next frame is drawn whole
    bool direct_ = false;  // this frame draws straight through (a picture not held by a shared pointer)
    bool submitted_ = false;
    std::optional<RectI> pending_;  // what submit() drew this frame, to show at present()
    Stats stats_;
};

}  // namespace tamago
