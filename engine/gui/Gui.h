// The immediate-mode draw list: components add shapes from onGui; drawn after the canvases, cleared
// every frame. Shapes use normalised screen coordinates (0,0 bottom-left to 1,1 top-right);
// textures over rectangles and labels use pixel rectangles with the origin at the top-left.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/ui/Font.h"

namespace tamago {

class Engine;

struct GuiStyle {
    int fontSize = 24;  // pixels
    Color color{1, 1, 1, 1};
    LineAlign align = LineAlign::Left;
    bool wrap = false;
};

class Gui {
  public:
    // A quad by its four corners in normalised coordinates (any winding), one colour, optional texture.
    void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color color, std::shared_ptr<Texture> texture = nullptr,
              Vec2 uvA = {0, 1}, Vec2 uvB = {1, 1}, Vec2 uvC = {1, 0}, Vec2 uvD = {0, 0});
    // An axis-aligned normalised rectangle (x, y = bottom-left corner).
    void rect(RectF normalised, Color color);
    void triangle(Vec2 a, Vec2 b, Vec2 c, Color color);
    // A line between normalised points, `widthPx` pixels thick.
    void line(Vec2 a, Vec2 b, Color color, float widthPx = 1);
    // A texture stretched over a pixel rectangle, tinted; none draws a plain white texture.
    void texture(RectF pixels, std::shared_ptr<Texture> texture, Color tint = {1, 1, 1, 1});
    void whiteRect(RectF pixels, Color tint) { texture(pixels, nullptr, tint); }
    // A text label inside a pixel rectangle (first line at its top, aligned by the style).
    void label(RectF pixels, std::string text, GuiStyle style);
    // Pixel size of a string in a style (0,0 without fonts).
    Vec2 measure(const std::string& text, const GuiStyle& style) const;

    struct Command {
        enum class Type { Triangles, Label } type = Type::Triangles;
        std::vector<Vertex> vertices;  // normalised positions
        std::vector<int> indices;
        std::shared_ptr<Texture> texture;
        RectF pixels;  // labels
        std::string text;
        GuiStyle style;
    };
    const std::vector<Command>& commands() const { return commands_; }
    void clear() { commands_.clear(); }

    // Set by the UI runtime: the engine whose screen size and fonts the list uses.
    void attach(Engine* engine) { engine_ = engine; }
    Engine* engine() const { return engine_; }

  private:
    std::vector<Command> commands_;
    Engine* engine_ = nullptr;
};

}  // namespace tamago
