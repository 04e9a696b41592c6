// Drawing with SDL_RenderGeometry; textures are uploaded once from Images.
#include "platform/sdl/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace tamago {

namespace {

// Draws batches of triangles through an SDL_Renderer and reads the picture back. drawTriangles
// first looks for an upright quad in one colour, which goes out as a rectangle copy or fill; what
// does not fit goes to SDL_RenderGeometry. With the window shortcuts on and a software renderer,
// large copies come from pictures scaled once and kept in a short list, the latest used in front.
// Textures share a flag with their device that says whether their SDL handles may still be freed.
// The off-screen renderer owns a surface, a software renderer on it and a device, and takes them
// down in reverse.
class SdlTexture final : public Texture {
  public:
    SdlTexture(SDL_Texture* t, int w, int h, bool opaque, std::shared_ptr<bool> alive)
        : texture_(t), w_(w), h_(h), opaque_(opaque), alive_(std::move(alive)) {}
    ~SdlTexture() override {
        if (*alive_) SDL_DestroyTexture(texture_);  // the renderer frees the rest when it goes
    }
    int width() const override { return w_; }
    int height() const override { return h_; }
    SDL_Texture* sdl() const { return texture_; }
    // Every pixel fully opaque.
    bool opaque() const { return opaque_; }

  private:
    SDL_Texture* texture_;
    int w_, h_;
    bool opaque_;
    // Shared with the device, which sets it to false as it goes. A texture held for longer then
    // leaves its handle alone, which would otherwise be freed twice.
    std::shared_ptr<bool> alive_;
};

// Clamps before rounding, so values outside 0..1 cannot wrap around in eight bits: 0.5 gives 128,
// 1.7 gives 255.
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

// Takes only four corners in the order a, b, c, d with the indices 0 1 2 0 2 3. The comparisons
// are exact, so a quad turned by the slightest angle is refused and drawn as triangles.
std::optional<AlignedQuad> alignedQuad(std::span<const Vertex> v, std::span<const int> idx) {
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    if (v.size() != 4 || idx.size() != 6 || !std::equal(idx.begin(), idx.end(), kQuad)) return std::nullopt;
    const Vertex &a = v[0], &b = v[1], &c = v[2], &d = v[3];
    // A copy or fill takes a single colour, so a gradient has to stay with the triangles.
    if (!(a.color == b.color && a.color == c.color && a.color == d.color)) return std::nullopt;
    // Corners a-b and d-c run along x, a-d and b-c along y.
    if (!(a.position.y == b.position.y && d.position.y == c.position.y && a.position.x == d.position.x &&
          b.position.x == c.position.x && a.uv.y == b.uv.y && d.uv.y == c.uv.y && a.uv.x == d.uv.x &&
          b.uv.x == c.uv.x))
        return std::nullopt;
    AlignedQuad q{a.position.x, a.position.y, b.position.x, d.position.y, a.uv.x,
                  a.uv.y,       b.uv.x,       d.uv.y,       a.color};
    // Texture coordinates change places along with the positions, so mirroring is kept: x 30 to 10
    // with u 0 to 1 becomes x 10 to 30 with u 1 to 0, which copySource reads as a flip.
    if (q.x1 < q.x0) std::swap(q.x0, q.x1), std::swap(q.u0, q.u1);
    if (q.y1 < q.y0) std::swap(q.y0, q.y1), std::swap(q.v0, q.v1);
    return q;
}

// The software renderer copies and fills rectangles over ten times faster than it fills triangles, so
// aligned quads are drawn as copies (textured) or fills (plain). Turned copies are slower than triangles
// there, so turned quads stay triangles.
// The texture region of a copy, and whether it is flipped.
struct CopySource {
    SDL_Rect src;
    int flip;
};

// For a 200x100 texture with u from 0.75 to 0.25, the ends are swapped and the region starts at x
// = 50, is 100 wide and is flipped horizontally.
CopySource copySource(int tw, int th, const AlignedQuad& q) {
    float u0 = q.u0, u1 = q.u1, v0 = q.v0, v1 = q.v1;
    int flip = SDL_FLIP_NONE;
    if (u1 < u0) std::swap(u0, u1), flip |= SDL_FLIP_HORIZONTAL;
    if (v1 < v0) std::swap(v0, v1), flip |= SDL_FLIP_VERTICAL;
    return {{int(std::lround(u0 * tw)), int(std::lround(v0 * th)), int(std::lround((u1 - u0) * tw)),
             int(std::lround((v1 - v0) * th))},
            flip};
}

// The destination with its corners rounded to whole pixels.
// The size is the rounded extent, not the distance between rounded edges: a picture that moves by
// fractions of a pixel keeps one size (and one prescaled copy).
SDL_Rect wholePixels(const AlignedQuad& q) {
    const int x0 = int(std::lround(q.x0)), y0 = int(std::lround(q.y0));
    return SDL_Rect{x0, y0, int(std::lround(q.x1 - q.x0)), int(std::lround(q.y1 - q.y0))};
}

// `from` replaces the source texture and its region when it is not null (a prescaled picture).
bool drawAsCopy(SDL_Renderer* r, SDL_Texture* t, int tw, int th, const AlignedQuad& q, SDL_BlendMode blend,
                SDL_Texture* from = nullptr) {
    if (q.x1 - q.x0 < 1e-3f || q.y1 - q.y0 < 1e-3f) return true;  // nothing to see
    const CopySource cs = copySource(tw, th, q);
    // A region thinner than half a texel rounds to nothing, which a copy cannot show; false sends
    // the caller on to the triangles.
    if (cs.src.w <= 0 || cs.src.h <= 0) return false;
    if (from) t = from;
    const SDL_FRect dst{q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0};
    SDL_SetTextureColorMod(t, channel(q.color.r), channel(q.color.g), channel(q.color.b));
    SDL_SetTextureAlphaMod(t, channel(q.color.a));
    SDL_SetTextureBlendMode(t, blend);
    // A prescaled picture holds just the wanted region, so it is copied whole, and it is only used
    // for quads without a flip.
    SDL_RenderCopyExF(r, t, from ? nullptr : &cs.src, &dst, 0, nullptr,
                      from ? SDL_FLIP_NONE : SDL_RendererFlip(cs.flip));
    // The tint belongs to the texture and would last. prescaled() copies from the source without
    // setting a tint, so one left here would be baked into the scaled picture.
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

// SDL's software renderer maps a texture over a triangle by adding, per pixel, the third corner's texel
// times the triangle's doubled area (in its fixed point) held in 32 bits: a triangle some 900 pixels on
// a side whose third corner lies 640 texels into the texture wraps that product and reads far outside
// the texture. The sum is the same whichever corner comes third, so a triangle that would wrap is
// turned, keeping its winding, to end on a corner where it does not; one with no such corner (a sprite
// none of whose corners lies near the texture's origin) is cut at its centre into three until its
// parts fit. Every
// triangle that fits as it is stays exactly as it was.
class SoftwareTriangles {
  public:
    SoftwareTriangles(int tw, int th) : tw_(tw), th_(th) {}

    // Fills `indices` with the triangles of `verts` (given by `idx`, or in order when it is empty),
    // adding to `verts` the corners of the parts of cut triangles.
    void fit(std::vector<SDL_Vertex>& verts, std::span<const int> idx, std::vector<int>& indices) const {
        const size_t count = idx.empty() ? verts.size() : idx.size();
        indices.clear();
        for (size_t i = 0; i + 3 <= count; i += 3) {
            const auto at = [&](size_t k) { return idx.empty() ? int(i + k) : idx[i + k]; };
            add(verts, {at(0), at(1), at(2)}, indices, 0);
        }
    }

  private:
    static constexpr int kMaxCuts = 12;  // each cut divides the area by three

    void add(std::vector<SDL_Vertex>& verts, std::array<int, 3> t, std::vector<int>& indices,
             int cuts) const {
        for (int turn = 0; turn < 3; ++turn) {
            if (!wraps(verts, t) || cuts == kMaxCuts) {
                indices.insert(indices.end(), t.begin(), t.end());
                return;
            }
            std::rotate(t.begin(), t.begin() + 1, t.end());
        }
        // Cut at the centre: the triangle's own edges stay whole, so no gap opens against its neighbours.
        const SDL_Vertex &p = verts[size_t(t[0])], &q = verts[size_t(t[1])], &r = verts[size_t(t[2])];
        const auto third = [](Uint8 x, Uint8 y, Uint8 z) { return Uint8((x + y + z + 1) / 3); };
        verts.push_back({{(p.position.x + q.position.x + r.position.x) / 3,
                          (p.position.y + q.position.y + r.position.y) / 3},
                         {third(p.color.r, q.color.r, r.color.r), third(p.color.g, q.color.g, r.color.g),
                          third(p.color.b, q.color.b, r.color.b), third(p.color.a, q.color.a, r.color.a)},
                         {(p.tex_coord.x + q.tex_coord.x + r.tex_coord.x) / 3,
                          (p.tex_coord.y + q.tex_coord.y + r.tex_coord.y) / 3}});
        const int centre = int(verts.size() - 1);
        for (int k = 0; k < 3; ++k)
            add(verts, {t[size_t(k)], t[size_t((k + 1) % 3)], centre}, indices, cuts + 1);
    }

    // Whether SDL's product for the third corner of `t` leaves 32 bits, reckoned as SDL reckons it.
    bool wraps(const std::vector<SDL_Vertex>& verts, const std::array<int, 3>& t) const {
        int64_t dx[3], dy[3], sx[3], sy[3];
        for (int k = 0; k < 3; ++k) {
            const SDL_Vertex& v = verts[size_t(t[size_t(k)])];
            dx[k] = int64_t(int(v.position.x)) * 2, dy[k] = int64_t(int(v.position.y)) * 2;
            sx[k] = int(v.tex_coord.x * float(tw_)), sy[k] = int(v.tex_coord.y * float(th_));
        }
        const int64_t area = std::abs((dx[1] - dx[0]) * (dy[2] - dy[0]) - (dy[1] - dy[0]) * (dx[2] - dx[0]));
        // It takes the largest texel less one, so as not to sample past the edge.
        const int64_t maxX = std::max({sx[0], sx[1], sx[2]}), minX = std::min({sx[0], sx[1], sx[2]});
        const int64_t maxY = std::max({sy[0], sy[1], sy[2]}), minY = std::min({sy[0], sy[1], sy[2]});
        const int64_t x = sx[2] - (maxX > minX && sx[2] == maxX), y = sy[2] - (maxY > minY && sy[2] == maxY);
        constexpr int64_t kLimit = INT32_MAX;
        return std::abs(x) * area > kLimit || std::abs(y) * area > kLimit;
    }

    int tw_, th_;
};

}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    // When SDL cannot describe the renderer this stays false, and prescaling is then off.
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Has to run while the renderer still exists, as the scaled pictures are destroyed through it.
SdlRenderDevice::~SdlRenderDevice() {
    for (auto& p : prescaled_) SDL_DestroyTexture(p.scaled);
    *alive_ = false;
}

// Best set before pictures are uploaded: a texture made while this is off counts as not opaque for
// good and is blended in full. Turning it off also frees the scaled pictures.
void SdlRenderDevice::setWindowShortcuts(bool on) {
    windowShortcuts_ = on;
    while (!on && !prescaled_.empty()) dropPrescaled(prescaled_.begin());
}

bool SdlRenderDevice::prescales(int dstW, int dstH) const {
    // The copy must cover at least a quarter of the output: on 800x600, 400x300 just qualifies
    // (120000 x 4 = 480000) and 400x299 does not. The 64-bit products keep large sizes from
    // overflowing.
    return windowShortcuts_ && software_ && int64_t{dstW} * dstH * 4 >= int64_t{width()} * height();
}

void SdlRenderDevice::dropPrescaled(std::list<Prescaled>::iterator it) {
    SDL_DestroyTexture(it->scaled);
    prescaled_.erase(it);
}

SDL_Texture* SdlRenderDevice::prescaled(const Texture& texture, const int src[4], const int dst[4]) {
    if ((src[2] == dst[2] && src[3] == dst[3]) || !prescales(dst[2], dst[3])) return nullptr;
    for (auto it = prescaled_.begin(); it != prescaled_.end();) {
        auto source = it->source.lock();
        if (!source) {  // its picture has gone; another may take its address
            auto gone = it++;
            dropPrescaled(gone);
            continue;
        }
        if (source.get() == &texture && it->sx == src[0] && it->sy == src[1] && it->sw == src[2] &&
            it->sh == src[3] && it->dw == dst[2] && it->dh == dst[3]) {
            prescaled_.splice(prescaled_.begin(), prescaled_, it);
            return it->scaled;
        }
        ++it;
    }
    if (!sizeHeld(texture, src, dst[2], dst[3])) return nullptr;
    const auto& st = static_cast<const SdlTexture&>(texture);
    SDL_Texture* scaled =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, dst[2], dst[3]);
    if (!scaled) return nullptr;
    ++texturesMade_;
    ++prescaledMade_;
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    SDL_SetTextureScaleMode(scaled, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(scaled, SDL_BLENDMODE_BLEND);
    if (SDL_SetRenderTarget(renderer_, scaled) != 0) {
        SDL_DestroyTexture(scaled);
        return nullptr;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetTextureBlendMode(st.sdl(), SDL_BLENDMODE_NONE);
    const SDL_Rect from{src[0], src[1], src[2], src[3]};
    SDL_RenderCopy(renderer_, st.sdl(), &from, nullptr);
    SDL_SetTextureBlendMode(st.sdl(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    prescaled_.push_front({texture.weak_from_this(), src[0], src[1], src[2], src[3], dst[2], dst[3], scaled});
    while (prescaled_.size() > kMaxPrescaled) dropPrescaled(std::prev(prescaled_.end()));
    return scaled;
}

bool SdlRenderDevice::sizeHeld(const Texture& texture, const int src[4], int dstW, int dstH) {
    for (auto it = lastSizes_.begin(); it != lastSizes_.end();) {
        auto source = it->source.lock();
        if (!source) {
            it = lastSizes_.erase(it);
            continue;
        }
        if (source.get() == &texture && it->sx == src[0] && it->sy == src[1] && it->sw == src[2] &&
            it->sh == src[3]) {
            it->held = it->dw == dstW && it->dh == dstH ? it->held + 1 : 1;
            it->dw = dstW, it->dh = dstH;
            lastSizes_.splice(lastSizes_.begin(), lastSizes_, it);
            return it->held >= kSizeHoldDraws;
        }
        ++it;
    }
    // First drawn: as large a copy as the background's is scaled once.
    lastSizes_.push_front({texture.weak_from_this(), src[0], src[1], src[2], src[3], dstW, dstH, nullptr});
    if (lastSizes_.size() > kSizesKept) lastSizes_.pop_back();
    return true;
}

std::shared_ptr<Texture> SdlRenderDevice::createTexture(const Image& image) {
    if (image.empty() || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() < size_t(image.width) * image.height * image.channels)
        return nullptr;
    const Uint32 format = image.channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!t) return nullptr;
    ++texturesMade_;
    SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * image.channels);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Only the window's shortcuts ask; headless uploads skip the look at every pixel.
    bool opaque = windowShortcuts_;
    if (opaque && image.channels == 4)
        for (size_t i = 3; opaque && i < image.pixels.size(); i += 4) opaque = image.pixels[i] == 255;
    return std::make_shared<SdlTexture>(t, image.width, image.height, opaque, alive_);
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

// Lifts the clip and doesn't put it back, so a caller that still needs one must set it again.
// Blending is off, so the colour replaces what was there, alpha included.
void SdlRenderDevice::clearRect(const RectI& rect, Color c) {
    const SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, channel(c.r), channel(c.g), channel(c.b), channel(c.a));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, &r);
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
        SDL_BlendMode mode = sdlBlend(blend);
        SDL_Texture* from = nullptr;
        if (windowShortcuts_) {
            // An opaque picture at full alpha looks the same replaced as blended, at a fraction of
            // the cost.
            if (blend == BlendMode::Alpha && st->opaque() && q->color.a >= 1) mode = SDL_BLENDMODE_NONE;
            // A large copy lands on whole pixels: a fraction of a pixel off is not seen on a
            // background, and its prescaled picture is then copied 1:1.
            const CopySource cs = copySource(st->width(), st->height(), *q);
            if (const SDL_Rect dst = wholePixels(*q); cs.flip == SDL_FLIP_NONE) {
                const int src[4] = {cs.src.x, cs.src.y, cs.src.w, cs.src.h};
                const int to[4] = {dst.x, dst.y, dst.w, dst.h};
                if ((from = prescaled(*st, src, to))) {
                    AlignedQuad snapped = *q;
                    snapped.x0 = float(dst.x), snapped.y0 = float(dst.y);
                    snapped.x1 = float(dst.x + dst.w), snapped.y1 = float(dst.y + dst.h);
                    if (drawAsCopy(renderer_, st->sdl(), st->width(), st->height(), snapped, mode, from))
                        return;
                }
            }
        }
        if (drawAsCopy(renderer_, st->sdl(), st->width(), st->height(), *q, mode, from)) return;
    }
    auto& out = vertexScratch_;
    out.resize(vertices.size());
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
    if (t && software_ && (indices.empty() ? vertices.size() : indices.size()) % 3 == 0) {
        SoftwareTriangles(texture->width(), texture->height()).fit(out, indices, indexScratch_);
        indices = indexScratch_;
    }
    SDL_RenderGeometry(renderer_, t, out.data(), int(out.size()), indices.empty() ? nullptr : indices.data(),
                       int(indices.size()));
}

void SdlRenderDevice::setClip(std::optional<RectI> clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // A negative width or height becomes 0, an empty clip; only a missing `clip` means drawing
    // everywhere.
    const SDL_Rect r{clip->x, clip->y, std::max(clip->w, 0), std::max(clip->h, 0)};
    SDL_RenderSetClipRect(renderer_, &r);
}

// Call it before present(), after which SDL no longer promises what the drawing buffer holds.
// Alpha is dropped, and a failure gives an empty image.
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
    // Filled in step by step: on an early return the destructor runs and frees only what had been
    // made.
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!r->surface_) return nullptr;
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) return nullptr;
    r->device_ = std::make_unique<SdlRenderDevice>(r->renderer_);
    return r;
}

OffscreenRenderer::~OffscreenRenderer() {
    // The device goes first because it destroys textures of the renderer, and the renderer before
    // the surface it draws on.
    device_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

}  // namespace tamago
