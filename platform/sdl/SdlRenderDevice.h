// The render device over an SDL renderer: the window's (hardware where it can) or a software one
// drawing into an off-screen surface, so headless pictures are the real ones.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Render.h"

struct SDL_Renderer;
struct SDL_Surface;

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

  private:
    SDL_Renderer* renderer_;
    // Textures outliving the device must not touch the destroyed renderer.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<unsigned char> vertexScratch_;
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

  private:
    OffscreenRenderer() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderDevice> device_;
};

}  // namespace tamago
