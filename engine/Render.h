// What drawing needs from a backend: textures, triangles, a clear, a read-back; plus pictures and sprites.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace tamago {

class Engine;

// Pixels in memory, rows from the top. RGBA8 unless `channels` is 3 (RGB8).
struct Image {
    int width = 0, height = 0, channels = 4;
    std::vector<uint8_t> pixels;

    static Image blank(int w, int h, int channels = 4) {
        return {w, h, channels, std::vector<uint8_t>(static_cast<size_t>(w) * h * channels, 0)};
    }
    bool empty() const { return width <= 0 || height <= 0; }
    const uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<size_t>(y) * width + x) * channels;
    }
    uint8_t* at(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * channels; }
};

// A picture uploaded to the backend once; released with its last owner. Textures live in shared
// pointers, so a device that draws later (a window that keeps the last frame) can hold on to them.
class Texture : public std::enable_shared_from_this<Texture> {
  public:
    virtual ~Texture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The texture a device draws with: this one, or for a picture decoded when first drawn, the one
    // made then; none when that picture cannot be decoded (the device then draws nothing).
    virtual const Texture* resolve() const { return this; }
    // A picture still waiting for its first draw to be decoded.
    virtual bool pending() const { return false; }
};

// Stands in for a texture when nothing is drawn: it keeps only the size.
class SizeOnlyTexture final : public Texture {
  public:
    SizeOnlyTexture(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }

  private:
    int w_, h_;
};

// A region of a texture with a pivot, placed in the world at `pixelsPerUnit`.
struct Sprite {
    std::shared_ptr<Texture> texture;
    RectI region;            // pixels, origin top-left of the texture
    Vec2 pivot{0.5f, 0.5f};  // fraction of the region, origin bottom-left
    float pixelsPerUnit = 100;
    std::string name;

    int width() const { return region.w; }
    int height() const { return region.h; }
};

// One vertex of a triangle: position in target pixels (origin top-left), colour, texture coordinate.
struct Vertex {
    Vec2 position;
    Color color;
    Vec2 uv;
};

enum class BlendMode { Alpha, Additive };

class RenderDevice {
  public:
    virtual ~RenderDevice() = default;
    virtual std::shared_ptr<Texture> createTexture(const Image& image) = 0;
    // Size of the drawing surface in pixels (the window's output size, not its logical size).
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void clear(Color color) = 0;
    // Draws indexed triangles; `texture` may be null for plain colour.
    virtual void drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                               std::span<const int> indices, BlendMode blend = BlendMode::Alpha) = 0;
    // Clip rectangle in target pixels (top-left origin); none to draw everywhere.
    virtual void setClip(std::optional<RectI> clip) = 0;
    // The frame drawn so far, as RGB8 rows from the top.
    virtual Image readPixels() = 0;
    virtual void present() = 0;
};

// PNG bytes to pixels and back.
class ImageCodec {
  public:
    virtual ~ImageCodec() = default;
    virtual std::optional<Image> decode(std::span<const uint8_t> bytes) = 0;
    virtual std::optional<std::vector<uint8_t>> encodePng(const Image& image) = 0;
};

// One stage of the frame's drawing (world, canvases, immediate mode, overlays), called in `order`.
class DrawPass {
  public:
    virtual ~DrawPass() = default;
    virtual int order() const = 0;
    virtual void draw(Engine& engine, RenderDevice* device) = 0;
    // A pass that paints every pixel first (the world's background) spares the engine its own clear.
    virtual bool clearsFrame() const { return false; }
};

// Order of the passes; the engine calls every component's onGui between canvases and overlays.
namespace draw_order {
constexpr int kCover = 50;  // finds out whether an opaque canvas covers the screen this frame
constexpr int kWorld = 100;
constexpr int kCanvas = 200;
constexpr int kImmediate = 300;  // components' onGui run just before this pass
constexpr int kOverlay = 400;
}  // namespace draw_order

}  // namespace tamago
