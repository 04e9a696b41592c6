// Sprite making and the sprite asset loader.
#include "engine/Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Files.h"

#include "engine/Engine.h"

namespace tamago {

namespace {

// [x, y, w, h] of whole numbers in the int range (2.0 counts; 2.5, "2" and 1e10 do not).
std::optional<RectI> parseRect(const nlohmann::json& v) {
    // The array must hold exactly four entries, so a short or overlong list gives none instead of
    // a partly filled rectangle.
    if (!v.is_array() || v.size() != 4) return std::nullopt;
    int out[4];
    for (size_t i = 0; i < 4; ++i) {
        const auto& n = v[i];
        // Unsigned comes first because the library's is_number_integer is true for unsigned values
        // too. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range check
        // below.
        if (n.is_number_unsigned()) {
            if (n.get<uint64_t>() > uint64_t{INT32_MAX}) return std::nullopt;
            out[i] = static_cast<int>(n.get<uint64_t>());
        } else if (n.is_number_integer()) {
            const int64_t x = n.get<int64_t>();
            if (x > INT32_MAX || x < INT32_MIN) return std::nullopt;
            out[i] = static_cast<int>(x);
        } else if (n.is_number_float()) {
            const double d = n.get<double>();
            // Written as a negated range test so that NaN fails it as well. The range is settled
            // before the cast, since converting an out-of-range double to int is undefined.
            if (!(d >= INT32_MIN && d <= INT32_MAX) || d != std::floor(d)) return std::nullopt;
            out[i] = static_cast<int>(d);
        } else {
            return std::nullopt;
        }
    }
    // Negative numbers pass here; whether the rectangle fits its picture is for the caller to
    // check.
    return RectI{out[0], out[1], out[2], out[3]};
}

// Width and height from a PNG file's signature and header chunk, the first 24 bytes; none when they
// are not a picture's the engine takes (pictureHeaderProblem).
std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& file) {
    std::array<uint8_t, 24> b{};
    std::ifstream in(file, std::ios::binary);
    // A file shorter than 24 bytes fails the read and gives none. Nothing past the header is
    // touched, so learning a size costs no decoding.
    if (!in.read(reinterpret_cast<char*>(b.data()), b.size())) return std::nullopt;
    if (!pictureHeaderProblem(b).empty()) return std::nullopt;
    // PNG stores numbers with the high byte first: 00 00 01 40 reads as 320.
    auto be = [&](size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
    };
    return std::make_pair(int(be(16)), int(be(20)));
}

// A damaged picture's stand-in: it has a size, so layouts hold, and draws nothing.
class UndrawableTexture final : public Texture {
  public:
    // Raised to at least 1, so a zero or negative size asked for by a sprite's rectangle still
    // gives a texture with an area.
    UndrawableTexture(int w, int h) : w_(std::max(1, w)), h_(std::max(1, h)) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    const Texture* resolve() const override { return nullptr; }

  private:
    int w_, h_;
};

}  // namespace

// A picture known by its size until a device first draws it; then it is read, decoded and uploaded.
// A file that has gone or does not decode draws nothing. Graphics may release the pixels of one not
// drawn lately; it is then decoded again when next drawn.
class DeferredPicture final : public Texture {
  public:
    // Keeps a reference to `graphics`, which must therefore outlive every picture made from it.
    // The size given here is the one the file's header declares.
    DeferredPicture(const Graphics& graphics, std::filesystem::path file, int w, int h)
        : graphics_(graphics), file_(std::move(file)), w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    const Texture* resolve() const override {
        // Stamped on every call, and before pictureDecoded runs: with an old stamp the picture
        // just decoded could be released at once as idle.
        lastUse_ = graphics_.engine_.frame();
        if (!tried_) {
            // Set before the outcome is known, so a file that fails is read and reported once, not
            // on every draw. Only release() clears it.
            tried_ = true;
            // The decoded size must equal the header's, because sprite regions were checked
            // against that size before any pixel was read.
            if (auto bytes = readFileBytes(file_))
                if (auto image = graphics_.decode(*bytes); image && image->width == w_ && image->height == h_)
                    texture_ = graphics_.upload(*image);
            if (texture_)
                graphics_.pictureDecoded(*this);
            else
                graphics_.tellUndrawable(file_, "it does not decode as the picture its header names");
        }
        return texture_ ? texture_->resolve() : nullptr;
    }
    bool pending() const override { return !tried_; }

    // Counted at four bytes a pixel, so 512x256 is 524288 bytes. Zero means not decoded yet,
    // failed or released, and the bookkeeping in Graphics uses it as that test.
    size_t bytes() const { return texture_ ? size_t(w_) * size_t(h_) * 4 : 0; }
    uint64_t lastUse() const { return lastUse_; }
    // Clearing `tried_` along with the texture is what lets the next resolve() decode again.
    // Sprites keep pointing at this same object meanwhile. It is const because resolve() is, hence
    // the mutable fields.
    void release() const {
        texture_.reset();
        tried_ = false;
    }

  private:
    const Graphics& graphics_;
    std::filesystem::path file_;
    int w_, h_;
    mutable bool tried_ = false;
    mutable uint64_t lastUse_ = 0;
    mutable std::shared_ptr<Texture> texture_;
};

// The casts to DeferredPicture here and below hold because only its resolve() hands pictures to
// pictureDecoded, which fills `decoded_`.
size_t Graphics::decodedPictureBytes() const {
    size_t total = 0;
    for (auto& w : decoded_)
        if (auto p = w.lock()) total += static_cast<const DeferredPicture&>(*p).bytes();
    return total;
}

size_t Graphics::decodedPictures() const {
    size_t n = 0;
    for (auto& w : decoded_)
        if (auto p = w.lock()) n += static_cast<const DeferredPicture&>(*p).bytes() > 0;
    return n;
}

void Graphics::pictureDecoded(const Texture& picture) const {
    // Drops entries whose picture is gone or holds no pixels, and any earlier entry for this
    // picture, which would otherwise be listed twice and count double against the budget.
    decoded_.erase(std::remove_if(decoded_.begin(), decoded_.end(),
                                  [&](const std::weak_ptr<Texture>& w) {
                                      auto p = w.lock();
                                      return !p || p.get() == &picture ||
                                             static_cast<const DeferredPicture&>(*p).bytes() == 0;
                                  }),
                   decoded_.end());
    // The list holds weak pointers, so being listed does not keep a picture alive.
    // shared_from_this needs the picture to be owned by a shared_ptr, as picture() arranges.
    decoded_.push_back(std::const_pointer_cast<Texture>(picture.shared_from_this()));
    const uint64_t now = engine_.frame();
    // Pictures of a screen left a while ago (a dish shown once, the previous scene) give back their
    // pixels as soon as another is decoded, not only when the budget is full.
    for (auto& w : decoded_)
        if (auto p = w.lock()) {
            const auto& d = static_cast<const DeferredPicture&>(*p);
            // Adding on the left avoids `now - kIdleFrames`, which would wrap round in unsigned
            // arithmetic during the first frames.
            if (d.bytes() > 0 && d.lastUse() + kIdleFrames < now) d.release();
        }
    // Still over budget after the idle ones went, pictures are released one at a time, least
    // recently used first. A released one reports zero bytes, so no pass picks it again.
    size_t total = decodedPictureBytes();
    while (total > kPictureBudget) {
        const DeferredPicture* oldest = nullptr;
        for (auto& w : decoded_)
            if (auto p = w.lock()) {
                const auto& d = static_cast<const DeferredPicture&>(*p);
                // Pictures used in this frame are spared, the new one included. With last uses 90,
                // 95 and 100 at frame 100, the one from 90 goes first, then 95, and 100 stays even
                // if the total is still too high.
                if (d.bytes() > 0 && d.lastUse() < now && (!oldest || d.lastUse() < oldest->lastUse()))
                    oldest = &d;
            }
        if (!oldest) break;  // everything kept is drawn in this frame
        // Subtracted before the release, after which bytes() would answer zero.
        total -= oldest->bytes();
        oldest->release();
    }
}

// Decodes a picture ahead of its first draw. True means a decode was attempted, whether or not it
// succeeded; false means there was nothing to do or no room.
bool Graphics::warmUp(const Texture& texture) const {
    if (!texture.pending()) return false;
    const size_t bytes = size_t(texture.width()) * size_t(texture.height()) * 4;
    // Turned down when it would not fit, so warming up never pushes out pictures to meet the
    // budget.
    if (decodedPictureBytes() + bytes > kPictureBudget) return false;
    texture.resolve();
    return true;
}

std::string pictureHeaderProblem(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr uint8_t kHeaderChunk[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The length is tested first, which keeps both comparisons and the reads up to byte 23 inside
    // the span.
    if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()) ||
        !std::equal(std::begin(kHeaderChunk), std::end(kHeaderChunk), bytes.begin() + 8))
        return "it is not a PNG picture";
    auto word = [&](size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
               bytes[at + 3];
    };
    // Width and height follow the 8-byte signature and the chunk's 4-byte length and 4-byte type,
    // hence offsets 16 and 20.
    const uint32_t w = word(16), h = word(20);
    if (w == 0 || h == 0) return "it declares an empty picture";
    // Compared as unsigned, so a side with its top bit set counts as huge, not negative.
    if (w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide))
        return "it declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than " +
               std::to_string(kMaxPictureSide) + " a side";
    return {};
}

std::shared_ptr<Texture> Graphics::picture(const std::filesystem::path& file) const {
    // Sprites cut from one file share one texture, and so one set of pixels. An expired entry
    // falls through and is made anew.
    if (auto it = pictures_.find(file); it != pictures_.end())
        if (auto alive = it->second.lock()) return alive;
    const auto size = pngSize(file);
    // Null also covers files that are not PNG; callers then try reading and decoding the file
    // whole.
    if (!size) return nullptr;
    for (auto it = pictures_.begin(); it != pictures_.end();)  // forget pictures nobody holds
        it = it->second.expired() ? pictures_.erase(it) : std::next(it);
    auto texture = std::make_shared<DeferredPicture>(*this, file, size->first, size->second);
    pictures_[file] = texture;
    return texture;
}

void Graphics::tellUndrawable(const std::filesystem::path& file, const std::string& why) const {
    engine_.tellContentProblem("cannot draw " + file.string() + ": " + why + "; it is left out");
}

RenderDevice* Graphics::device() const {
    return engine_.platform() ? engine_.platform()->renderer() : nullptr;
}

// The platform's codec is preferred; the fallback serves when there is no platform or it offers
// none. The result can still be null.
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

std::shared_ptr<Texture> Graphics::upload(const Image& image) const {
    // With no renderer the texture gets only the image's width and height, so sprites can still be
    // made and measured.
    if (RenderDevice* d = device()) return d->createTexture(image);
    return std::make_shared<SizeOnlyTexture>(image.width, image.height);
}

std::shared_ptr<Sprite> Graphics::createSprite(const Image& image, Vec2 pivot, float pixelsPerUnit,
                                               std::string name) const {
    return createSprite(upload(image), {0, 0, image.width, image.height}, pivot, pixelsPerUnit,
                        std::move(name));
}

std::shared_ptr<Sprite> Graphics::createSprite(std::shared_ptr<Texture> texture, RectI region, Vec2 pivot,
                                               float pixelsPerUnit, std::string name) const {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->region = region;
    s->pivot = pivot;
    // Zero, negative and NaN all fail the comparison and become 100.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->name = std::move(name);
    return s;
}

std::shared_ptr<Sprite> Graphics::loadSprite(std::string_view resourcePath, Vec2 pivot,
                                             float pixelsPerUnit) const {
    const auto file = engine_.resources().locate(resourcePath);
    if (!file) return nullptr;
    // With a codec to decode it later, a PNG waits until it is drawn.
    if (auto texture = codec() ? picture(*file) : nullptr) {
        // Taken before the call, because `texture` is moved from there.
        const RectI whole{0, 0, texture->width(), texture->height()};
        return createSprite(std::move(texture), whole, pivot, pixelsPerUnit, std::string(resourcePath));
    }
    auto bytes = readFileBytes(*file);
    if (!bytes) return nullptr;
    auto image = decode(*bytes);
    if (!image) return nullptr;
    return createSprite(*image, pivot, pixelsPerUnit, std::string(resourcePath));
}

void registerSpriteLoader(Engine& engine) {
    engine.assets().setLoader<Sprite>([](Engine& e, const nlohmann::json& ref,
                                         std::string& error) -> std::shared_ptr<Sprite> {
        // A reference that is not an object falls to end() and gets the same message as a missing
        // or non-string "sprite".
        const auto named = ref.is_object() ? ref.find("sprite") : ref.end();
        if (named == ref.end() || !named->is_string()) {
            error = "\"sprite\" must name a picture resource";
            return nullptr;
        }
        const auto path = named->get<std::string>();
        Vec2 pivot{0.5f, 0.5f};
        float ppu = 100;
        std::optional<RectI> region;
        // An unknown key or a malformed value fails the load, so a misspelt option is not silently
        // ignored: "pivot": [0.5] ends in the last branch.
        for (auto& [k, v] : ref.items()) {
            if (k == "sprite") continue;
            if (k == "pivot" && v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
                pivot = {v[0].get<float>(), v[1].get<float>()};
            } else if (k == "ppu" && v.is_number() && v.get<float>() > 0) {
                ppu = v.get<float>();
            } else if (k == "rect") {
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
        const auto file = e.resources().locate(path);
        if (!file) {
            error = "no such resource";
            return nullptr;
        }
        // A PNG waits to be decoded until it is drawn; anything else the codec may know is decoded now.
        std::shared_ptr<Texture> texture = e.graphics().picture(*file);
        if (!texture) {
            auto bytes = readFileBytes(*file);
            auto image = bytes ? e.graphics().decode(*bytes) : std::nullopt;
            if (!image) {
                // The picture is there but damaged: said once, and the sprite draws nothing at the
                // size it was to have, so the scene around it loads and plays on.
                const std::string why = bytes ? pictureHeaderProblem(*bytes) : std::string();
                e.graphics().tellUndrawable(path, why.empty() ? "it is not a picture" : why);
                const RectI r = region.value_or(RectI{0, 0, 1, 1});
                auto corner = [](int at, int size) {
                    return int(std::min<int64_t>(int64_t{at} + size, std::numeric_limits<int>::max()));
                };
                return e.graphics().createSprite(
                    std::make_shared<UndrawableTexture>(corner(r.x, r.w), corner(r.y, r.h)), r, pivot, ppu,
                    path);
            }
            texture = e.graphics().upload(*image);
        }
        // For a waiting PNG these come from its header, so the rectangle is checked without
        // decoding.
        const int w = texture->width(), h = texture->height();
        RectI r = region.value_or(RectI{0, 0, w, h});
        // Summed in 64 bits: a corner near the int range must not wrap round into the picture.
        if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || int64_t{r.x} + r.w > w || int64_t{r.y} + r.h > h) {
            error = "sprite rect " + ref["rect"].dump() + " lies outside the " + std::to_string(w) + "x" +
                    std::to_string(h) + " picture";
            return nullptr;
        }
        return e.graphics().createSprite(std::move(texture), r, pivot, ppu, path);
    });
}

}  // namespace tamago
