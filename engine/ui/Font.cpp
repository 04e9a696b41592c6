// Font choice by language and the cache of rendered strings.
#include "engine/ui/Font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/Engine.h"
#include "engine/Pool.h"

namespace tamago {

FontFace fontFaceFor(SystemLanguage language) {
    return language == SystemLanguage::ChineseTraditional || language == SystemLanguage::Chinese
               ? FontFace::TraditionalChinese
               : FontFace::Japanese;
}

namespace {

// Packs red into the top byte and alpha into the lowest: {1, 0.5, 0, 1} becomes 0xFF8000FF. In the
// cache key, colours that round to the same bytes therefore share a texture.
uint32_t packColor(Color c) {
    auto ch = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | ch(c.a);
}

// Blends the alpha of the four pixels around the point: x 2.25 takes 0.75 of column 2 and 0.25 of
// column 3.
float coverageAt(const Image& glyphs, float x, float y) {
    // Bilinear, zero outside: the outline ring is made of the glyphs shifted by fractions of a pixel.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int px, int py) -> float {
        if (px < 0 || py < 0 || px >= glyphs.width || py >= glyphs.height) return 0;
        return glyphs.at(px, py)[3] / 255.0f;
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// White glyph coverage to the final picture: the text colour over an outline ring of twelve shifted
// copies, as the outline used to be drawn copy by copy.
Image bakeStyle(const Image& glyphs, const TextStyle& style, int pad) {
    Image out = Image::blank(glyphs.width + 2 * pad, glyphs.height + 2 * pad, 4);
    constexpr int kSteps = 12;
    // The ring's offsets live in a list borrowed from the shared pool (the library's QabListPool) and
    // given back below.
    auto ring = ListPool<Vec2>::get();
    std::vector<Vec2>& shifts = *ring;
    for (int i = 0; i < kSteps; ++i) {
        // Twelve steps round the circle, 30 degrees apart, each outlinePx from the centre.
        const float a = 2 * 3.14159265f * float(i) / kSteps;
        shifts.push_back({style.outlinePx * std::cos(a), style.outlinePx * std::sin(a)});
    }
    const bool outline = pad > 0 && style.outlineColor.a > 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Back to glyph coordinates; in the margin these are negative or past the glyph image,
            // where only the outline can contribute.
            const int gx = x - pad, gy = y - pad;
            const bool inside = gx >= 0 && gy >= 0 && gx < glyphs.width && gy < glyphs.height;
            const float ta = (inside ? glyphs.at(gx, gy)[3] / 255.0f : 0) * style.color.a;
            float oa = 0;
            if (outline) {
                // The part left uncovered by all copies, as a product: two copies covering 0.5
                // each leave 0.25, so the ring covers 0.75. The order of the copies does not
                // matter.
                float clear = 1;
                for (const Vec2& s : shifts)
                    clear *= 1 - coverageAt(glyphs, float(gx) - s.x, float(gy) + s.y);
                oa = (1 - clear) * style.outlineColor.a;
            }
            // Text over outline: the ring only shows through what the text leaves open. Text 0.5
            // over a full ring gives 0.5 + 1 * 0.5 = 1.
            const float a = ta + oa * (1 - ta);
            uint8_t* p = out.at(x, y);
            // Nothing to store, and mix would divide by zero.
            if (a <= 0) continue;
            // Dividing by the combined alpha stores the plain colour, not one already multiplied
            // by alpha.
            auto mix = [&](float text, float ring) {
                return uint8_t(
                    std::lround(std::clamp((text * ta + ring * oa * (1 - ta)) / a, 0.0f, 1.0f) * 255));
            };
            p[0] = mix(style.color.r, style.outlineColor.r);
            p[1] = mix(style.color.g, style.outlineColor.g);
            p[2] = mix(style.color.b, style.outlineColor.b);
            p[3] = uint8_t(std::lround(a * 255));
        }
    // Comes after the last use of `shifts`, which refers into the borrowed list.
    ListPool<Vec2>::release(std::move(ring));
    return out;
}

}  // namespace

struct TextCache::Impl {
    using Key = std::tuple<std::string, int, int, int, int, uint32_t, uint32_t, int>;
    // A map's nodes stay put when others are added or removed, so the pointer get returns lasts
    // until its own entry is erased.
    std::map<Key, Entry> entries;
    // Always the sum of pixelsOf over the entries: get adds before inserting, erase subtracts.
    size_t pixels = 0;

    static size_t pixelsOf(const Entry& e) {
        return e.texture ? size_t(e.texture->width()) * size_t(e.texture->height()) : 0;
    }
    void erase(std::map<Key, Entry>::iterator it) {
        // Subtracted first, since the iterator is no longer valid after the erase.
        pixels -= pixelsOf(it->second);
        entries.erase(it);
    }
    // Makes room for one more string of `more` pixels.
    void makeRoom(size_t more) {
        // Also stops when the map is empty, so a single string larger than kMaxPixels is still
        // cached, alone. With 256 entries one is dropped and the new string brings the count back
        // to 256.
        while (!entries.empty() && (entries.size() >= kMaxEntries || pixels + more > kMaxPixels)) {
            auto oldest = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->second.lastFrame < oldest->second.lastFrame) oldest = it;
            erase(oldest);
        }
    }
};

// The constructor and destructor are defined here because unique_ptr needs the complete Impl,
// which the header only declares.
TextCache::TextCache() : impl_(std::make_unique<Impl>()) {}
TextCache::~TextCache() = default;

size_t TextCache::size() const {
    return impl_->entries.size();
}

size_t TextCache::pixels() const {
    return impl_->pixels;
}

const TextCache::Entry* TextCache::get(Engine& engine, const TextLayoutRequest& req, const TextStyle& style) {
    if (req.text.empty() || req.size <= 0) return nullptr;
    // Outline distances are keyed in quarter pixels: 1.0 and 1.1 both give 4 and share whichever
    // texture was baked first. A transparent outline gives 0 at any distance.
    const int outlineQuarterPx = style.outlineColor.a > 0 ? int(std::lround(style.outlinePx * 4)) : 0;
    // The text is copied, because the request only holds a view and the key outlives it.
    Impl::Key key{std::string(req.text),
                  req.size,
                  int(req.face),
                  req.wrapWidth,
                  int(req.align),
                  packColor(style.color),
                  packColor(style.outlineColor),
                  outlineQuarterPx};
    auto it = impl_->entries.find(key);
    if (it == impl_->entries.end()) {
        FontService* fonts = engine.service<FontService>();
        // Failures leave no entry behind, so the next call for the same text tries again.
        if (!fonts) return nullptr;
        auto image = fonts->render(req);
        if (!image || image->empty()) return nullptr;
        Entry e;
        e.width = image->width;
        e.height = image->height;
        // One pixel more than the rounded-up distance leaves room for the bilinear spread: 1.5
        // gives a margin of 3.
        e.pad = outlineQuarterPx > 0 ? int(std::ceil(style.outlinePx)) + 1 : 0;
        // Plain white text without an outline is already what the font service renders, so it is
        // uploaded as it is.
        const bool plainWhite = e.pad == 0 && style.color == Color{1, 1, 1, 1};
        e.texture = engine.graphics().upload(plainWhite ? *image : bakeStyle(*image, style, e.pad));
        if (!e.texture) return nullptr;
        // Room is made before the insertion, so the new string cannot be chosen for eviction
        // itself.
        impl_->makeRoom(Impl::pixelsOf(e));
        impl_->pixels += Impl::pixelsOf(e);
        it = impl_->entries.emplace(std::move(key), std::move(e)).first;
    }
    // Stamped on hits and new entries alike; both makeRoom and trim judge age by this.
    it->second.lastFrame = engine.frame();
    return &it->second;
}

void TextCache::trim(uint64_t currentFrame, uint64_t frames) {
    // The post-increment moves the iterator on before its old node is erased. An entry exactly
    // `frames` old is kept.
    for (auto it = impl_->entries.begin(); it != impl_->entries.end();)
        if (currentFrame - it->second.lastFrame > frames)
            impl_->erase(it++);
        else
            ++it;
}

}  // namespace tamago
