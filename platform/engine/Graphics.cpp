// Sprite making and the sprite asset loader.
#include "platform/engine/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"

namespace tamago {

namespace {

// Stands in for a texture when nothing is drawn: it keeps only the size.
class SizeOnlyTexture final : public Texture {
public:
    SizeOnlyTexture(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }

private:
    int w_, h_;
};

// [x, y, w, h] of whole numbers in the int range (2.0 counts; 2.5, "2" and 1e10 do not).
std::optional<RectI> parseRect(const nlohmann::json& v) {
    // Exactly four elements are required, so the loop below fills the whole of out before the
    // RectI is built from it.
    if (!v.is_array() || v.size() != 4) return std::nullopt;
    int out[4];
    for (size_t i = 0; i < 4; ++i) {
        const auto& n = v[i];
        // The unsigned test has to come first, because is_number_integer is true for unsigned
        // values too. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range
        // check.
        if (n.is_number_unsigned()) {
            if (n.get<uint64_t>() > uint64_t{INT32_MAX}) return std::nullopt;
            out[i] = static_cast<int>(n.get<uint64_t>());
        } else if (n.is_number_integer()) {
            const int64_t x = n.get<int64_t>();
            if (x > INT32_MAX || x < INT32_MIN) return std::nullopt;
            out[i] = static_cast<int>(x);
        } else if (n.is_number_float()) {
            const double d = n.get<double>();
            // The range test is written in the negative so that NaN fails it as well, and it
            // precedes the cast, which is undefined for a double outside the int range. -3.0
            // equals its floor and becomes -3.
            if (!(d >= INT32_MIN && d <= INT32_MAX) || d != std::floor(d)) return std::nullopt;
            out[i] = static_cast<int>(d);
        } else {
            return std::nullopt;
        }
    }
    return RectI{out[0], out[1], out[2], out[3]};
}

}  // namespace

std::string pictureHeaderProblem(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr uint8_t kHeaderChunk[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // 24 bytes hold the signature (0 to 7), the length and type of the first chunk (8 to 15), the
    // width (16 to 19) and the height (20 to 23). The size is tested first, so neither the
    // comparisons nor the reads below go past the end.
    if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()) ||
        !std::equal(std::begin(kHeaderChunk), std::end(kHeaderChunk), bytes.begin() + 8))
        return "it is not a PNG picture";
    // PNG stores numbers with the highest byte first: 0, 0, 1, 0 gives 256. Each shifted byte is
    // widened to 32 unsigned bits beforehand, so a top byte of 0x80 or more doesn't shift into a
    // sign bit.
    auto word = [&](size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    const uint32_t w = word(16), h = word(20);
    if (w == 0 || h == 0) return "it declares an empty picture";
    // Compared as unsigned numbers, so a side with its top bit set counts as huge and not as
    // negative.
    if (w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide))
        return "it declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than " +
               std::to_string(kMaxPictureSide) + " a side";
    return {};
}

// Null both without a platform and with a platform that has no renderer; upload treats the two
// alike.
RenderDevice* Graphics::device() const {
    return engine_.platform() ? engine_.platform()->renderer() : nullptr;
}

// The platform's own codec wins over the fallback. The result can still be null when neither is
// there, which is why decode and encodePng test it.
ImageCodec* Graphics::codec() const {
    ImageCodec* c = engine_.platform() ? engine_.platform()->imageCodec() : nullptr;
    return c ? c : fallbackCodec_;
}

std::optional<Image> Graphics::decode(std::span<const uint8_t> bytes) const {
    ImageCodec* c = codec();
    if (!c || bytes.empty()) return std::nullopt;
    return c->decode(bytes);
}

std::optional<std::vector<uint8_t>> Graphics::encodePng(const Image& image) const {
    ImageCodec* c = codec();
    if (!c || image.empty()) return std::nullopt;
    return c->encodePng(image);
}

// With no renderer the result still reports the picture's width and height, so sprites can be cut
// and measured without drawing.
std::shared_ptr<Texture> Graphics::upload(const Image& image) const {
    if (RenderDevice* d = device()) return d->createTexture(image);
    return std::make_shared<SizeOnlyTexture>(image.width, image.height);
}

std::shared_ptr<Sprite> Graphics::createSprite(const Image& image, Vec2 pivot, float pixelsPerUnit,
                                               std::string name) const {
    return createSprite(upload(image), {0, 0, image.width, image.height}, pivot, pixelsPerUnit, std::move(name));
}

std::shared_ptr<Sprite> Graphics::createSprite(std::shared_ptr<Texture> texture, RectI region, Vec2 pivot,
                                               float pixelsPerUnit, std::string name) const {
    // A null texture gives a null sprite, so a sprite made here starts out with a texture.
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->region = region;
    s->pivot = pivot;
    // Zero, negative and NaN values all fail the comparison and become 100.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->name = std::move(name);
    return s;
}

// Null stands for both a missing resource and an undecodable one. The loader registered below goes
// through the same steps one by one so that it can report which of them failed.
std::shared_ptr<Sprite> Graphics::loadSprite(std::string_view resourcePath, Vec2 pivot, float pixelsPerUnit) const {
    auto bytes = engine_.resources().read(resourcePath);
    if (!bytes) return nullptr;
    auto image = decode(*bytes);
    if (!image) return nullptr;
    return createSprite(*image, pivot, pixelsPerUnit, std::string(resourcePath));
}

void registerSpriteLoader(Engine& engine) {
    engine.assets().setLoader<Sprite>([](Engine& e, const nlohmann::json& ref, std::string& error) -> std::shared_ptr<Sprite> {
        // A reference that is not an object yields the end iterator, just as a missing key does,
        // so the one test below covers both before the iterator is read.
        const auto named = ref.is_object() ? ref.find("sprite") : ref.end();
        if (named == ref.end() || !named->is_string()) {
            error = "\"sprite\" must name a picture resource";
            return nullptr;
        }
        const auto path = named->get<std::string>();
        Vec2 pivot{0.5f, 0.5f};
        float ppu = 100;
        std::optional<RectI> region;
        // An option has to match both a known name and its expected type. Otherwise it falls
        // through to the last branch, so a misspelt key and "ppu": 0 are both refused instead of
        // being ignored.
        for (auto& [k, v] : ref.items()) {
            if (k == "sprite") continue;
            if (k == "pivot" && v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
                pivot = {v[0].get<float>(), v[1].get<float>()};
            } else if (k == "ppu" && v.is_number() && v.get<float>() > 0) {
                ppu = v.get<float>();
            } else if (k == "rect") {
                // Matched by name alone, unlike pivot and ppu, so that a malformed value gets the
                // more exact message here.
                region = parseRect(v);
                if (!region) {
                    error = "\"rect\" must be four whole numbers [x, y, width, height], not " + v.dump();
                    return nullptr;
                }
            } else {
                error = "bad sprite option \"" + k + "\"";
                return nullptr;
            }
        }
        auto bytes = e.resources().read(path);
        if (!bytes) {
            error = "no such resource";
            return nullptr;
        }
        auto image = e.graphics().decode(*bytes);
        if (!image) {
            // The header is examined only after decoding has failed, to word the reason. When the
            // header itself is in order the general message is used.
            const std::string why = pictureHeaderProblem(*bytes);
            error = why.empty() ? "not a picture" : why;
            return nullptr;
        }
        // Without "rect" the sprite covers the whole picture. In a picture 64 wide, x 48 with
        // width 16 ends at 64 and is accepted, while width 17 ends at 65 and is refused.
        RectI r = region.value_or(RectI{0, 0, image->width, image->height});
        // Summed in 64 bits: a corner near the int range must not wrap round into the picture.
        if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || int64_t{r.x} + r.w > image->width ||
            int64_t{r.y} + r.h > image->height) {
            error = "sprite rect " + ref["rect"].dump() + " lies outside the " + std::to_string(image->width) + "x" +
                    std::to_string(image->height) + " picture";
            return nullptr;
        }
        // The upload waits until the rectangle has passed, so a refused reference creates no
        // texture. The sprite takes the resource path as its name.
        return e.graphics().createSprite(e.graphics().upload(*image), r, pivot, ppu, path);
    });
}

}  // namespace tamago
