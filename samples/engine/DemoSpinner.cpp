// Demo components of the world: a spinner and a frame capture shown back as a thumbnail.
#include "samples/engine/DemoSpinner.h"

#include "engine/Engine.h"
#include "engine/world/ScreenCapture.h"
#include "engine/world/SpriteRenderer.h"
#include "samples/engine/DemoCapture.h"

namespace tamago {

void DemoSpinner::update() {
    SceneObject& o = object();
    float r = o.rotation() + degreesPerSecond * engine().time().deltaTime();
    if (r >= 360 || r <= -360) r = std::fmod(r, 360.0f);
    o.setRotation(r);
}

void DemoCapture::update() {
    if (atFrame > 0 && ++frames_ == atFrame) Capture();
}

void DemoCapture::Capture() {
    if (running_) return;  // one capture at a time
    running_ = startRoutine(captureAfterFrame());
}

Routine DemoCapture::captureAfterFrame() {
    co_await waitForEndOfFrame();
    running_ = {};
    SpriteRenderer* target = thumbnail.get();
    if (!target) co_return;
    const float ppu = float(engine().screenHeight()) / (thumbnailHeight > 0 ? thumbnailHeight : 1);
    if (auto sprite = captureScreenSprite(engine(), {0.5f, 0.5f}, ppu)) target->sprite = std::move(sprite);
}

}  // namespace tamago
