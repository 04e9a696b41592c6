// Drawing with SDL_RenderGeometry; textures are uploaded once from Images.
#include "platform/sdl/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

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

Uint8 channel(float v) {
    return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_BlendMode sdlBlend(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// A quad that lines up with the axes, in one colour, with texture coordinates along its edges.
struct AlignedQuad {
    float x0, y0, x1, y1;  // target pixels, x0 <= x1, y0 <= y1
    float u0, v0, u1, v1;  // texture coordinates at those corners
    Color color;
};

std::optional<AlignedQuad> alignedQuad(std::span<const Vertex> v, std::span<const int> idx) {
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    if (v.size() != 4 || idx.size() != 6 || !std::equal(idx.begin(), idx.end(), kQuad)) return std::nullopt;
    const Vertex &a = v[0], &b = v[1], &c = v[2], &d = v[3];
    if (!(a.color == b.color && a.color == c.color && a.color == d.color)) return std::nullopt;
    // Corners a-b and d-c run along x, a-d and b-c along y.
    if (!(a.position.y == b.position.y && d.position.y == c.position.y && a.position.x == d.position.x &&
          b.position.x == c.position.x && a.uv.y == b.uv.y && d.uv.y == c.uv.y && a.uv.x == d.uv.x &&
          b.uv.x == c.uv.x))
        return std::nullopt;
    AlignedQuad q{a.position.x, a.position.y, b.position.x, d.position.y, a.uv.x,
                  a.uv.y,       b.uv.x,       d.uv.y,       a.color};
    if (q.x1 < q.x0) std::swap(q.x0, q.x1), std::swap(q.u0, q.u1);
    if (q.y1 < q.y0) std::swap(q.y0, q.y1), std::swap(q.v0, q.v1);
    return q;
}

// The software renderer copies and fills rectangles over ten times faster than it fills triangles, so
// aligned quads are drawn as copies (textured) or fills (plain). Turned copies are slower than triangles
// there, so turned quads stay triangles.
bool drawAsCopy(SDL_Renderer* r, SDL_Texture* t, int tw, int th, const AlignedQuad& q, SDL_BlendMode blend) {
    if (q.x1 - q.x0 < 1e-3f || q.y1 - q.y0 < 1e-3f) return true;  // nothing to see
    float u0 = q.u0, u1 = q.u1, v0 = q.v0, v1 = q.v1;
    int flip = SDL_FLIP_NONE;
    if (u1 < u0) std::swap(u0, u1), flip |= SDL_FLIP_HORIZONTAL;
    if (v1 < v0) std::swap(v0, v1), flip |= SDL_FLIP_VERTICAL;
    const SDL_Rect src{int(std::lround(u0 * tw)), int(std::lround(v0 * th)), int(std::lround((u1 - u0) * tw)),
                       int(std::lround((v1 - v0) * th))};
    if (src.w <= 0 || src.h <= 0) return false;
    const SDL_FRect dst{q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0};
    SDL_SetTextureColorMod(t, channel(q.color.r), channel(q.color.g), channel(q.color.b));
    SDL_SetTextureAlphaMod(t, channel(q.color.a));
    SDL_SetTextureBlendMode(t, blend);
    SDL_RenderCopyExF(r, t, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    return true;
}

void drawAsFill(SDL_Renderer* r, const AlignedQuad& q, SDL_BlendMode blend) {
    if (q.x1 - q.x0 < 1e-3f || q.y1 - q.y0 < 1e-3f) return;
    const SDL_FRect dst{q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0};
    SDL_SetRenderDrawColor(r, channel(q.color.r), channel(q.color.g), channel(q.color.b), channel(q.color.a));
    SDL_SetRenderDrawBlendMode(r, blend);
    SDL_RenderFillRectF(r, &dst);
}

}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlRenderDevice::~SdlRenderDevice() {
    *alive_ = false;
}

std::shared_ptr<Texture> SdlRenderDevice::createTexture(const Image& image) {
    if (image.empty() || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() < size_t(image.width) * image.height * image.channels)
        return nullptr;
    const Uint32 format = image.channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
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
    if (texture && !(texture = texture->resolve())) return;
    // Out-of-range indices would make the renderer read past the vertices; such a batch is dropped.
    for (int i : indices)
        if (i < 0 || size_t(i) >= vertices.size()) return;
    if (auto q = alignedQuad(vertices, indices)) {
        if (!texture) return drawAsFill(renderer_, *q, sdlBlend(blend));
        const auto* st = static_cast<const SdlTexture*>(texture);
        if (drawAsCopy(renderer_, st->sdl(), st->width(), st->height(), *q, sdlBlend(blend))) return;
    }
    vertexScratch_.resize(vertices.size() * sizeof(SDL_Vertex));
    auto* out = reinterpret_cast<SDL_Vertex*>(vertexScratch_.data());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        out[i] = {{v.position.x, v.position.y},
                  {channel(v.color.r), channel(v.color.g), channel(v.color.b), channel(v.color.a)},
                  {v.uv.x, v.uv.y}};
    }
    SDL_Texture* t = texture ? static_cast<const SdlTexture*>(texture)->sdl() : nullptr;
    if (t)
        SDL_SetTextureBlendMode(t, sdlBlend(blend));
    else
        SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(blend));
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
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, img.pixels.data(), w * 3) != 0)
        return {};
    return img;
}

void SdlRenderDevice::present() {
    SDL_RenderPresent(renderer_);
}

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
