// Reading the finished frame back: call these from a routine after `co_await waitForEndOfFrame()`.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/Render.h"

namespace tamago {

class Engine;

// The frame as an RGB image of screen size; empty when nothing is drawn.
Image captureScreen(Engine& engine);
// The frame as a sprite (uploaded once) with the given pivot; none when nothing is drawn. With `area`
// (pixels from the top-left, kept inside the frame) only that part of the frame.
std::shared_ptr<Sprite> captureScreenSprite(Engine& engine, Vec2 pivot = {0.5f, 0.5f},
                                            float pixelsPerUnit = 100,
                                            std::optional<RectI> area = std::nullopt);
// The frame encoded as PNG into `file`; answers false when nothing is drawn or the file cannot be written.
bool captureScreenToFile(Engine& engine, const std::filesystem::path& file);

}  // namespace tamago
