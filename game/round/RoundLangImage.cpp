// Language pictures of the round's canvases.
#include "game/round/RoundLangImage.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/progress/GameDataManager.h"

namespace tamago {

// Both components adjust the UIImage on their own object once, in awake, and do nothing when there
// is none.
void RoundLangImage::awake() {
    if (baseName.empty()) return;
    Graphics& g = engine().graphics();
    const std::string base = baseName + GameDataManager::getLangFileStr();
    // A missing picture keeps what the scene set (the Japanese one).
    if (auto* image = object().get<UIImage>())
        if (auto sprite = g.loadSprite(base + ".png")) image->sprite = std::move(sprite);
    if (pressed)
        if (auto* button = object().get<Button>())
            if (auto sprite = g.loadSprite(base + "_pressed.png")) button->pressedSprite = std::move(sprite);
}

void RoundMirrorImage::awake() {
    auto* image = object().get<UIImage>();
    if (!image || !image->sprite) return;
    // The sprite is held by shared pointer, so the flip is made on a copy; changing it in place
    // would mirror it for its other users too.
    auto mirrored = std::make_shared<Sprite>(*image->sprite);
    // With x 10 and w 40 the region becomes x 50 and w -40, covering the same pixels from the
    // right edge back.
    mirrored->region.x += mirrored->region.w;
    mirrored->region.w = -mirrored->region.w;
    image->sprite = std::move(mirrored);
}

}  // namespace tamago
