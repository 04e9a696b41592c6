// Pictures and sprites: decoding through the backend's codec and uploading to its renderer.
// Without a renderer (plain headless tests) textures keep only their size. Loading a scene reads only
// the size of the pictures it names; each is decoded and uploaded when it is first drawn, so hidden
// panels, pressed states and the other language's pictures cost nothing until they show.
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

#include "engine/Render.h"
#include "engine/internal/Assets.h"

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
    explicit Graphics(Engine& engine) : engine_(engine) {}

    RenderDevice* device() const;
    ImageCodec* codec() const;
    // A codec used when the platform has none (tests may install one).
    void setFallbackCodec(ImageCodec* codec) { fallbackCodec_ = codec; }

    std::optional<Image> decode(std::span<const uint8_t> bytes) const;
    std::optional<std::vector<uint8_t>> encodePng(const Image& image) const;
    std::shared_ptr<Texture> upload(const Image& image) const;

    // A sprite over the whole picture.
    std::shared_ptr<Sprite> createSprite(const Image& image, Vec2 pivot = {0.5f, 0.5f},
                                         float pixelsPerUnit = 100, std::string name = {}) const;
    std::shared_ptr<Sprite> createSprite(std::shared_ptr<Texture> texture, RectI region, Vec2 pivot,
                                         float pixelsPerUnit = 100, std::string name = {}) const;
    // A sprite of the whole resource picture; none when it is missing or not a picture. A PNG is decoded
    // when first drawn (and shared with the scenes' sprites of it), anything else at once.
    std::shared_ptr<Sprite> loadSprite(std::string_view resourcePath, Vec2 pivot = {0.5f, 0.5f},
                                       float pixelsPerUnit = 100) const;

    // The picture in a PNG file as a texture of its size that decodes and uploads itself when first
    // drawn, shared by every sprite cut from it while any lives; none when the file is not a PNG.
    // Decoded pictures are bounded: past kPictureBudget bytes (4 a pixel), those drawn least recently,
    // and not in this frame, give back their pixels and are decoded again when next drawn.
    std::shared_ptr<Texture> picture(const std::filesystem::path& file) const;
    // Says once a run that a picture cannot be drawn and is left out.
    void tellUndrawable(const std::filesystem::path& file, const std::string& why) const;
    static constexpr size_t kPictureBudget = size_t{24} << 20;
    // A decoded picture not drawn for this many frames gives back its pixels when another is decoded.
    static constexpr uint64_t kIdleFrames = 300;
    // Bytes of the pictures decoded and kept now, and how many they are.
    size_t decodedPictureBytes() const;
    size_t decodedPictures() const;
    // Decodes a picture ahead of its first draw when that fits in the budget (the screen beneath a
    // cover); answers whether it did.
    bool warmUp(const Texture& texture) const;

    // This frame something drawn later covers the whole screen with opaque colour (a full-screen
    // canvas backdrop), so the passes beneath draw nothing and instead decode, one picture a frame,
    // what they will show once it lifts. Set each frame before the world is drawn.
    void setScreenCovered(bool covered) { coveredFrames_ = covered ? coveredFrames_ + 1 : 0; }
    bool screenCovered() const { return coveredFrames_ > 0; }
    // From the second covered frame on: the first one is shown as fast as it can be.
    bool warmUpBeneath() const { return coveredFrames_ > 1; }

  private:
    Engine& engine_;
    ImageCodec* fallbackCodec_ = nullptr;
    uint64_t coveredFrames_ = 0;  // covered frames in a row, this one included
    mutable std::map<std::filesystem::path, std::weak_ptr<Texture>> pictures_;  // what picture() made
    mutable std::vector<std::weak_ptr<Texture>> decoded_;  // pictures that were decoded, maybe released

    friend class DeferredPicture;
    // Called by a picture that has just been decoded: releases others until the budget holds.
    void pictureDecoded(const Texture& picture) const;
};

// Scene data names sprites as {"sprite": "art/egg.png", "pivot": [0.5, 0.5], "ppu": 100, "rect": [x, y, w,
// h]}.
template <>
struct AssetKind<Sprite> {
    static constexpr const char* key = "sprite";
};

// Registers the sprite loader with the engine's assets.
void registerSpriteLoader(Engine& engine);

}  // namespace tamago
