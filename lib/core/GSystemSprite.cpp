// Sprites made from a resource file's encoded picture bytes.
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "lib/core/QabLib_GSystem.h"

namespace tamago {

std::shared_ptr<Sprite> QabLib_GSystem::createResourceSprite(Engine& engine, std::string_view filePath,
                                                             int type, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<Sprite> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const Vec2 pivot = type == 0 ? Vec2{0.5f, 0.5f} : Vec2{0.0f, 0.0f};
    // A PNG on disk is decoded when it is first drawn (a collection of 42 icons shows 16 at first), and
    // shared while it lives; anything else is read now, so that its error is the one told here.
    Graphics& graphics = engine.graphics();
    if (graphics.device() && graphics.codec())
        if (const auto file = engine.resources().locate(filePath))
            if (auto picture = graphics.picture(*file)) {
                auto sprite = graphics.createSprite(picture, {0, 0, picture->width(), picture->height()},
                                                    pivot, 100, std::string(filePath));
                if (sprite) {
                    if (error) error->clear();
                    return sprite;
                }
            }
    const auto bytes = engine.resources().read(filePath);
    if (!bytes) return fail("createResourceSprite: no resource " + std::string(filePath));
    const auto image = engine.graphics().decode(*bytes);
    if (!image || image->empty()) {
        // A picture refused for its declared size says so.
        const std::string why = pictureHeaderProblem(*bytes);
        return fail("createResourceSprite: " + std::string(filePath) + " is not a picture" +
                    (why.starts_with("it declares") ? " (" + why + ")" : ""));
    }
    auto sprite = graphics.createSprite(*image, pivot, 100, std::string(filePath));
    if (!sprite) return fail("createResourceSprite: " + std::string(filePath) + " could not be uploaded");
    if (error) error->clear();
    return sprite;
}

std::shared_ptr<Sprite> QabLib_GSystem::createResourceSprite(std::string_view filePath, int type) {
    return createResourceSprite(engine_, filePath, type, &lastError_);
}

}  // namespace tamago
