// Screen capture through the render device's read-back and the image codec.
#include "engine/world/ScreenCapture.h"

#include "engine/Engine.h"
#include "engine/Files.h"

namespace tamago {

Image captureScreen(Engine& engine) {
    RenderDevice* device = engine.graphics().device();
    if (!device) return {};
    return device->readPixels();
}

std::shared_ptr<Sprite> captureScreenSprite(Engine& engine, Vec2 pivot, float pixelsPerUnit) {
    Image image = captureScreen(engine);
    if (image.empty()) return nullptr;
    return engine.graphics().createSprite(image, pivot, pixelsPerUnit, "screen capture");
}

bool captureScreenToFile(Engine& engine, const std::filesystem::path& file) {
    Image image = captureScreen(engine);
    if (image.empty()) return false;
    auto png = engine.graphics().encodePng(image);
    return png && writeFileAtomically(file, *png);
}

}  // namespace tamago
