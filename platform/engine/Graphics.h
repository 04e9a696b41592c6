// Pictures and sprites: decoding through the backend's codec and uploading to its renderer.
// Without a renderer (plain headless tests) textures keep only their size. Loading a scene reads only
// the size of the pictures it names; with a renderer their decoding starts at once on a few worker
// threads, and each is uploaded when it is first drawn (waiting for its decoding if need be).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Render.h"

namespace tamago {

class Engine;

// Pictures larger than this on either side are refused before decoding: a small file can declare
// a picture of gigabytes.
inline constexpr int kMaxPictureSide = 8192;
// Reads a PNG's header only. "" when it is a PNG of 1 to kMaxPictureSide pixels a side; otherwise why
// not, completing "<file>: ...": "it is not a PNG picture", "it declares 60000x60000 pixels, ...".
std::string pictureHeaderProblem(std::span<const uint8_t> bytes);

class Graphics {
public:
    explicit Graphics(Engine& engine);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    RenderDevice* device() const;
    ImageCodec* codec() const;
    // A codec used when the platform has none (tests may install one).
    void setFallbackCodec(ImageCodec* codec) { fallbackCodec_ = codec; }

    std::optional<Image> decode(std::span<const uint8_t> bytes) const;
    std::optional<std::vector<uint8_t>> encodePng(const Image& image) const;
    std::shared_ptr<Texture> upload(const Image& image) const;

    // A sprite over the whole picture.
    std::shared_ptr<Sprite> createSprite(const Image& image, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100,
                                         std::string name = {}) const;
    std::shared_ptr<Sprite> createSprite(std::shared_ptr<Texture> texture, RectI region, Vec2 pivot,
                                         float pixelsPerUnit = 100, std::string name = {}) const;
    // Decodes the resource file afresh and makes a sprite of it; none when it is missing or not a picture.
    std::shared_ptr<Sprite> loadSprite(std::string_view resourcePath, Vec2 pivot = {0.5f, 0.5f},
                                       float pixelsPerUnit = 100) const;

    // The picture in a PNG file as a texture of its size that decodes and uploads itself when first
    // drawn, shared by every sprite cut from it while any lives; none when the file is not a PNG.
    std::shared_ptr<Texture> picture(const std::filesystem::path& file);

    class PictureDecoder;

private:
    Engine& engine_;
    ImageCodec* fallbackCodec_ = nullptr;
    std::map<std::filesystem::path, std::weak_ptr<Texture>> pictures_;
    std::unique_ptr<PictureDecoder> decoder_;  // started with the first picture that has a renderer to go to
};

// Scene data names sprites as {"sprite": "art/egg.png", "pivot": [0.5, 0.5], "ppu": 100, "rect": [x, y, w, h]}.
template <>
struct AssetKind<Sprite> {
    static constexpr const char* key = "sprite";
};

// Registers the sprite loader with the engine's assets.
void registerSpriteLoader(Engine& engine);

}  // namespace tamago
