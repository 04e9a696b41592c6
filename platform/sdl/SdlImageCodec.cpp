// The desktop backend's picture codec: PNG bytes to RGBA Images and back, through libpng's memory
// reader and writer. Only PNG is read (every picture the game ships is one), which keeps the program
// from loading a dozen other image libraries at start.
#include "platform/sdl/SdlImageCodec.h"

#include <png.h>

#include <climits>
#include <cstdint>

#include "engine/Graphics.h"

namespace tamago {

SdlImageCodec::SdlImageCodec() = default;

std::optional<Image> SdlImageCodec::decode(std::span<const uint8_t> bytes) {
    // Only PNG is read, and only after its header has declared a size worth decoding.
    if (!pictureHeaderProblem(bytes).empty() || bytes.size() > size_t(INT32_MAX)) return std::nullopt;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    Image img;
    img.width = int(png.width);
    img.height = int(png.height);
    img.channels = 4;
    img.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return img;
}

std::optional<std::vector<uint8_t>> SdlImageCodec::encodePng(const Image& image) {
    if (image.empty() || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() < size_t(image.width) * image.height * image.channels)
        return std::nullopt;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr) || size == 0)
        return std::nullopt;
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr))
        return std::nullopt;
    out.resize(size);
    return out;
}

}  // namespace tamago
