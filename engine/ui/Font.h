// Text measurement and rendering, implemented by the backend (fonts found by the system).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/System.h"

namespace tamago {

class Engine;

enum class FontFace { Japanese, TraditionalChinese };
// Japanese for language 0 and everything not Chinese-Traditional or generic Chinese.
FontFace fontFaceFor(SystemLanguage language);

enum class LineAlign { Left, Center, Right };

struct TextLayoutRequest {
    std::string_view text;
    int size = 24;  // pixels
    FontFace face = FontFace::Japanese;
    int wrapWidth = 0;  // pixels; 0 breaks only at "\n"
    LineAlign align = LineAlign::Left;
};

// Engine service (engine.service<FontService>()); none in plain headless tests.
class FontService {
  public:
    virtual ~FontService() = default;
    // Width and height in pixels of the text block (all lines).
    virtual Vec2 measure(const TextLayoutRequest& request) = 0;
    // White glyphs with coverage in alpha (RGBA), ready to tint; none for empty text or no font.
    virtual std::optional<Image> render(const TextLayoutRequest& request) = 0;
};

// How a cached string is coloured. The colours are baked into its texture: the renderer copies an
// untinted texture many times faster than it tints one, and an outline becomes one copy instead of a
// dozen tinted ones.
struct TextStyle {
    Color color{1, 1, 1, 1};
    Color outlineColor{0, 0, 0, 0};
    float outlinePx = 0;  // outline distance in pixels; 0: none

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Rendered strings uploaded once and kept while used (key: text, size, face, wrap width, alignment,
// style). Bounded: at most kMaxEntries strings and kMaxPixels texture pixels (4 bytes each) are kept;
// past either, the least recently drawn strings go first.
class TextCache {
  public:
    static constexpr size_t kMaxEntries = 256;
    static constexpr size_t kMaxPixels = size_t{2} << 20;  // 8 MB of RGBA textures
    struct Entry {
        std::shared_ptr<Texture> texture;
        int width = 0, height = 0;  // the text block, without the outline margin
        int pad = 0;                // outline margin on every side of the texture
        uint64_t lastFrame = 0;
    };
    // The texture for a request; none when there is no font service or nothing to draw. The default
    // style gives white glyphs to tint.
    const Entry* get(Engine& engine, const TextLayoutRequest& request, const TextStyle& style = {});
    // Drops entries not used for `frames` frames.
    void trim(uint64_t currentFrame, uint64_t frames = 120);
    size_t size() const;
    // Texture pixels of the strings kept.
    size_t pixels() const;

    ~TextCache();
    TextCache();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tamago
