// Screen capture through the render device's read-back and the image codec.
#include "engine/world/ScreenCapture.h"

#include <algorithm>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Files.h"

namespace tamago {

// Reads the device's pixels back and passes them on as an image, a sprite or a PNG file; without a
// device the image is empty, which the other two answer with null or false.
Image captureScreen(Engine& engine) {
    RenderDevice* device = engine.graphics().device();
    if (!device) return {};
    return device->readPixels();
}

std::shared_ptr<Sprite> captureScreenSprite(Engine& engine, Vec2 pivot, float pixelsPerUnit,
                                            std::optional<RectI> area) {
    Image image = captureScreen(engine);
    if (image.empty()) return nullptr;
    if (area) {
        const int x0 = std::clamp(area->x, 0, image.width), y0 = std::clamp(area->y, 0, image.height);
        // The lower bound x0 turns a negative width into an empty area. On a 640 wide frame, x -10
        // and w 50 give 0 to 40, the part inside, not 50 pixels shifted in.
        const int x1 = std::clamp(area->x + area->w, x0, image.width);
        const int y1 = std::clamp(area->y + area->h, y0, image.height);
        if (x1 <= x0 || y1 <= y0) return nullptr;
        Image part = Image::blank(x1 - x0, y1 - y0, image.channels);
        const size_t row = static_cast<size_t>(part.width) * image.channels;
        // Rows are copied one by one because the frame's rows may be longer than the part's.
        for (int y = y0; y < y1; ++y) std::memcpy(part.at(0, y - y0), image.at(x0, y), row);
        image = std::move(part);
    }
    return engine.graphics().createSprite(image, pivot, pixelsPerUnit, "screen capture");
}

bool captureScreenToFile(Engine& engine, const std::filesystem::path& file) {
    Image image = captureScreen(engine);
    if (image.empty()) return false;
    auto png = engine.graphics().encodePng(image);
    return png && writeFileAtomically(file, *png);
}

}  // namespace tamago
