// The render device over an SDL renderer: the window's (hardware where it can) or a software one
// drawing into an off-screen surface, so headless pictures are the real ones.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "engine/Render.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace tamago {

class SdlRenderDevice : public RenderDevice {
  public:
    // Draws through `renderer`, which the caller keeps alive for as long as this device.
    explicit SdlRenderDevice(SDL_Renderer* renderer);
    ~SdlRenderDevice() override;

    std::shared_ptr<Texture> createTexture(const Image& image) override;
    int width() const override;
    int height() const override;
    void clear(Color color) override;
    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                       BlendMode blend) override;
    void setClip(std::optional<RectI> clip) override;
    Image readPixels() override;
    void present() override;

    SDL_Renderer* sdlRenderer() const { return renderer_; }
    // Replaces the pixels of a rectangle with `color`, as clear() does the whole target.
    void clearRect(const RectI& rect, Color color);

    // For the window only (headless pictures stay exactly as they were): copies of opaque pictures
    // replace what is beneath instead of blending, and on SDL's software renderer, which scales
    // slowly, a scaled copy as large as a quarter of the target or more (the full-window background)
    // is scaled once per size into a picture of its own, then copied 1:1 every frame. A GPU scales
    // for nothing, and drawing into a picture of its own there switches render targets, which
    // waits on the GPU (in a browser, a round trip to its GPU process). At most kMaxPrescaled such pictures
    // are kept, the least recently drawn going first; one whose source picture has gone is dropped. A picture
    // whose size on the target changed (a sprite that grows and shrinks) is copied as usual until its size
    // has held for kSizeHoldDraws draws: scaling it anew at every size a breathing character passes through
    // would cost more than the copies it spares.
    void setWindowShortcuts(bool on);
    static constexpr size_t kMaxPrescaled = 4;
    static constexpr int kSizeHoldDraws = 30;
    // Whether a copy to a whole-pixel destination of this size is drawn from a prescaled picture.
    bool prescales(int dstW, int dstH) const;
    size_t prescaledCount() const { return prescaled_.size(); }
    // Textures made so far (pictures, strings, prescaled copies), for bench/window_cost.sh.
    uint64_t texturesMade() const { return texturesMade_; }
    uint64_t prescaledMade() const { return prescaledMade_; }  // of which prescaled copies

  private:
    struct Prescaled {
        std::weak_ptr<const Texture> source;
        int sx, sy, sw, sh, dw, dh;
        SDL_Texture* scaled;
        int held = 1;  // in lastSizes_: draws in a row at this size
    };
    // The window's shortcuts for a copy of `src` (texture pixels) to `dst` (whole target pixels):
    // the SDL texture to copy 1:1 from, or none to copy as usual.
    SDL_Texture* prescaled(const Texture& texture, const int src[4], const int dst[4]);
    void dropPrescaled(std::list<Prescaled>::iterator it);

    // Whether a copy of `src` to a destination of `dstW` x `dstH` is one whose size held since the
    // region was last drawn; remembers the size for the next.
    bool sizeHeld(const Texture& texture, const int src[4], int dstW, int dstH);

    SDL_Renderer* renderer_;
    bool windowShortcuts_ = false;
    bool software_ = false;  // SDL's software renderer
    uint64_t texturesMade_ = 0;
    uint64_t prescaledMade_ = 0;
    std::list<Prescaled> prescaled_;  // most recently drawn first
    // The last destination size of the regions recently copied large (`scaled` unused), most recent
    // first, at most kSizesKept.
    std::list<Prescaled> lastSizes_;
    static constexpr size_t kSizesKept = 8;
    // Textures outliving the device must not touch the destroyed renderer.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<SDL_Vertex> vertexScratch_;
    std::vector<int> indexScratch_;
};

// A software renderer over an RGBA surface of a fixed size; needs no video driver.
class OffscreenRenderer {
  public:
    // None when the surface or renderer cannot be made.
    static std::unique_ptr<OffscreenRenderer> create(int width, int height);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    RenderDevice& device() { return *device_; }
    SdlRenderDevice& sdlDevice() { return *device_; }

  private:
    OffscreenRenderer() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderDevice> device_;
};

}  // namespace tamago
