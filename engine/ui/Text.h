// A UI text: a string drawn inside its rectangle with a size, colour, alignment and optional outline.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/KindInfo.h"
#include "engine/Math.h"

namespace tamago {

// Where the text block sits in its rectangle, also how lines align to each other.
enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
inline HAlign horizontalOf(TextAlign a) {
    return static_cast<HAlign>(static_cast<int>(a) % 3);
}
inline VAlign verticalOf(TextAlign a) {
    return static_cast<VAlign>(static_cast<int>(a) / 3);
}

// Kind "Text". `fontSize` is in canvas units; the string is rendered at the canvas's pixel scale.
// "\n" breaks lines; with `wrap` long lines break to fit the rectangle's width.
class UIText : public Component {
  public:
    std::string text;
    int fontSize = 28;
    Color color{0.2f, 0.2f, 0.2f, 1};
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;
    bool outline = false;  // circular outline: the glyphs drawn around a circle in outlineColor first
    Color outlineColor{0, 0, 0, 1};
    float outlineDistance = 2;  // canvas units
    bool raycastTarget = false;

    void SetText(const std::string& s) { text = s; }
};

// Scene data names alignments "UpperLeft" … "LowerRight" (or their index 0–8).
template <>
struct FieldCodec<TextAlign> {
    static bool decode(const Json& j, TextAlign& out, LoadContext& ctx, const std::string& path);
    static void remap(TextAlign&, const ObjectMap&) {}
};

}  // namespace tamago
