// Sprite making and the sprite asset loader.
#include "platform/engine/Graphics.h"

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

}  // namespace

RenderDevice* Graphics::device() const {
    return engine_.platform() ? engine_.platform()->renderer() : nullptr;
}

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
    if (RenderDevice* d = device()) return d->createTexture(image);
    return std::make_shared<SizeOnlyTexture>(image.width, image.height);
}

std::shared_ptr<Sprite> Graphics::createSprite(const Image& image, Vec2 pivot, float pixelsPerUnit,
                                               std::string name) const {
    return createSprite(upload(image), {0, 0, image.width, image.height}, pivot, pixelsPerUnit, std::move(name));
}

std::shared_ptr<Sprite> Graphics::createSprite(std::shared_ptr<Texture> texture, RectI region, Vec2 pivot,
                                               float pixelsPerUnit, std::string name) const {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->region = region;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->name = std::move(name);
    return s;
}

std::shared_ptr<Sprite> Graphics::loadSprite(std::string_view resourcePath, Vec2 pivot, float pixelsPerUnit) const {
    auto bytes = engine_.resources().read(resourcePath);
    if (!bytes) return nullptr;
    auto image = decode(*bytes);
    if (!image) return nullptr;
    return createSprite(*image, pivot, pixelsPerUnit, std::string(resourcePath));
}

void registerSpriteLoader(Engine& engine) {
    engine.assets().setLoader<Sprite>([](Engine& e, const nlohmann::json& ref, std::string& error) -> std::shared_ptr<Sprite> {
        const auto path = ref["sprite"].get<std::string>();
        Vec2 pivot{0.5f, 0.5f};
        float ppu = 100;
        std::optional<RectI> region;
        for (auto& [k, v] : ref.items()) {
            if (k == "sprite") continue;
            if (k == "pivot" && v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
                pivot = {v[0].get<float>(), v[1].get<float>()};
            } else if (k == "ppu" && v.is_number() && v.get<float>() > 0) {
                ppu = v.get<float>();
            } else if (k == "rect" && v.is_array() && v.size() == 4) {
                region = RectI{v[0].get<int>(), v[1].get<int>(), v[2].get<int>(), v[3].get<int>()};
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
            error = "not a picture";
            return nullptr;
        }
        RectI r = region.value_or(RectI{0, 0, image->width, image->height});
        if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > image->width || r.y + r.h > image->height) {
            error = "sprite rect lies outside the picture";
            return nullptr;
        }
        return e.graphics().createSprite(e.graphics().upload(*image), r, pivot, ppu, path);
    });
}

}  // namespace tamago
