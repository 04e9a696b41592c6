// Drawing with SDL_RenderGeometry; textures are uploaded once from Images.
#include "platform/sdl/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace tamago {

namespace {

class SdlTexture final : public Texture {
public:
    SdlTexture(SDL_Texture* t, int w, int h, std::shared_ptr<bool> alive)
        : texture_(t), w_(w), h_(h), alive_(std::move(alive)) {}
    ~SdlTexture() override {
        if (*alive_) SDL_DestroyTexture(texture_);  // the renderer frees the rest when it goes
    }
    int width() const override { return w_; }
    int height() const override { return h_; }
    SDL_Texture* sdl() const { return texture_; }

private:
    SDL_Texture* texture_;
    int w_, h_;
    std::shared_ptr<bool> alive_;
};

Uint8 channel(float v) { return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_BlendMode sdlBlend(BlendMode b) { return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlRenderDevice::~SdlRenderDevice() { *alive_ = false; }

std::shared_ptr<Texture> SdlRenderDevice::createTexture(const Image& image) {
    if (image.empty() || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() < size_t(image.width) * image.height * image.channels)
        return nullptr;
    const Uint32 format = image.channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * image.channels);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return std::make_shared<SdlTexture>(t, image.width, image.height, alive_);
}

int SdlRenderDevice::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderDevice::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlRenderDevice::clear(Color c) {
    SDL_SetRenderDrawColor(renderer_, channel(c.r), channel(c.g), channel(c.b), channel(c.a));
    SDL_RenderClear(renderer_);
}

void SdlRenderDevice::drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                    std::span<const int> indices, BlendMode blend) {
    if (vertices.empty()) return;
    vertexScratch_.resize(vertices.size() * sizeof(SDL_Vertex));
    auto* out = reinterpret_cast<SDL_Vertex*>(vertexScratch_.data());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        out[i] = {{v.position.x, v.position.y},
                  {channel(v.color.r), channel(v.color.g), channel(v.color.b), channel(v.color.a)},
                  {v.uv.x, v.uv.y}};
    }
    SDL_Texture* t = texture ? static_cast<const SdlTexture*>(texture)->sdl() : nullptr;
    if (t) SDL_SetTextureBlendMode(t, sdlBlend(blend));
    else SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(blend));
    // Out-of-range indices would make the renderer read past the vertices; such a batch is dropped.
    for (int i : indices)
        if (i < 0 || size_t(i) >= vertices.size()) return;
    SDL_RenderGeometry(renderer_, t, out, int(vertices.size()), indices.empty() ? nullptr : indices.data(),
                       int(indices.size()));
}

void SdlRenderDevice::setClip(std::optional<RectI> clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect r{clip->x, clip->y, std::max(clip->w, 0), std::max(clip->h, 0)};
    SDL_RenderSetClipRect(renderer_, &r);
}

Image SdlRenderDevice::readPixels() {
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return {};
    Image img = Image::blank(w, h, 3);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, img.pixels.data(), w * 3) != 0) return {};
    return img;
}

void SdlRenderDevice::present() { SDL_RenderPresent(renderer_); }

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!r->surface_) return nullptr;
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) return nullptr;
    r->device_ = std::make_unique<SdlRenderDevice>(r->renderer_);
    return r;
}

OffscreenRenderer::~OffscreenRenderer() {
    device_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

}  // namespace tamago
