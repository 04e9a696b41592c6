// The library's image handle: one texture that the drawing operations take as their source. Images are
// made by the system object (from picture bytes, pack entries, named textures or palette splices).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tamago {

class Texture;

class QabLib_Image {
  public:
    QabLib_Image() = default;
    explicit QabLib_Image(std::shared_ptr<Texture> texture) : bg(std::move(texture)) {}

    // Drops the texture; the image stays usable as an empty image, which drawing skips.
    void release() { bg.reset(); }
    // The smallest power of two >= baseSize, clamped to 16..2048.
    static int32_t getTexSize(int32_t baseSize);

    std::shared_ptr<Texture> bg;  // null once released or when loading found nothing

    // Kept for callers; no operation of the library sets or reads them (drawing reads the texture's size).
    int32_t bmpID = 0, texID = 0, listNumber = 0;
    std::vector<uint8_t> bmpBuffer;
    int32_t width = 0, height = 0, texWidth = 0, texHeight = 0;
    std::string myName;
};

}  // namespace tamago
