// The draw list of chosen frames: every picture, rectangle, colour, blend, flip, turn and clip a frame
// draws, in its order, as a plain SDL program would copy them (one sprite copy per textured rectangle,
// a fill per plain one, triangles for anything else), with the pixels of the pictures it uses. A bare
// program can then draw the same sprites without the engine (bench/web/bare.c does, in the browser).
//
// DIR/draws.txt, one line per item, numbers separated by spaces:
//   size W H                           the target's size in pixels
//   picture ID W H CHANNELS OFFSET     pixels in draws-pictures.bin from OFFSET, rows from the top
//   frame N                            the engine's frame; what follows until the next frame is drawn in it
//   clear R G B A                      colours are 0..255
//   clip X Y W H | clip none
//   copy ID SX SY SW SH DX DY DW DH ANGLE FLIP R G B A BLEND
//        source rectangle in whole texture pixels, destination in target pixels before the turn of
//        ANGLE degrees (clockwise, about the destination's centre); FLIP 1 horizontal, 2 vertical;
//        R G B A the colour and alpha mods; BLEND 0 alpha, 1 additive
//   fill DX DY DW DH R G B A BLEND
//   triangles ID|-1 BLEND NV NI, then NV lines "X Y R G B A U V", then one line of NI indices
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Render.h"

namespace tamago {

// One frame's item as it is written.
struct DrawItem {
    enum class Kind { Clear, Clip, Copy, Fill, Triangles } kind = Kind::Copy;
    int picture = -1;      // Copy, Triangles: the picture's id; -1 for none
    RectI source;          // Copy
    RectF dest;            // Copy, Fill; Clip (whole pixels)
    bool clipped = false;  // Clip: a clip rectangle, not none
    float angle = 0;       // Copy, degrees clockwise
    int flip = 0;          // Copy: 1 horizontal, 2 vertical
    uint8_t rgba[4] = {};  // Clear, Copy, Fill
    int blend = 0;         // Copy, Fill, Triangles
    std::vector<Vertex> vertices;
    std::vector<int> indices;
};

// How one batch of triangles is drawn as sprites; `textureW` and `textureH` are 0 for plain colour. None
// for a rectangle too thin to see, which the renderer leaves out too.
std::optional<DrawItem> drawItemFor(int picture, int textureW, int textureH, std::span<const Vertex> vertices,
                                    std::span<const int> indices, BlendMode blend);

// Passes every call on to `target` and keeps the listed frames' items; after the last listed frame it
// writes them to `dir`. Install it as the platform's renderer before anything makes a texture, and as
// an engine system.
class DrawListWriter final : public RenderDevice, public EngineSystem {
  public:
    DrawListWriter(RenderDevice& target, std::filesystem::path dir, std::set<uint64_t> frames);

    std::shared_ptr<Texture> createTexture(const Image& image) override;
    int width() const override { return target_.width(); }
    int height() const override { return target_.height(); }
    void clear(Color color) override;
    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                       BlendMode blend) override;
    void setClip(std::optional<RectI> clip) override;
    Image readPixels() override { return target_.readPixels(); }
    void present() override { target_.present(); }

    void afterFrame(Engine& engine) override;
    // Whether the list was written (false until the last listed frame has run, or when it could not be).
    bool written() const { return written_; }
    int failures() const { return failures_; }

  private:
    void keep(const std::shared_ptr<const Image>& image, DrawItem item);
    bool write();

    RenderDevice& target_;
    std::filesystem::path dir_;
    std::set<uint64_t> frames_;
    // The pixels of every living texture the target made, by its address.
    std::shared_ptr<std::map<const Texture*, std::shared_ptr<const Image>>> living_ =
        std::make_shared<std::map<const Texture*, std::shared_ptr<const Image>>>();
    // This frame's items, each with the pixels of its picture (none for plain colour); ids are given
    // when a listed frame keeps them.
    std::vector<std::pair<std::shared_ptr<const Image>, DrawItem>> current_;
    std::vector<std::pair<uint64_t, std::vector<DrawItem>>> kept_;
    std::vector<std::shared_ptr<const Image>> pictures_;  // by id
    std::map<const Image*, int> pictureIds_;
    bool written_ = false;
    int failures_ = 0;
};

}  // namespace tamago
