// The library's immediate-mode drawing surface: rectangles, lines, triangles, images and regions with
// anchors and flips, and text, in a fixed logical space (x right, y down, origin at the top-left of
// the logical screen). Every position maps to screen pixels through `_offset` and `_GUIscale`
// (SetGUIView), then to the engine's immediate-mode draw list in normalised coordinates. Call it
// during the immediate-mode pass (onGui); later calls cover earlier ones.
//
// Set-up: fastInit(drawList, style) -> init(screenW, screenH, baseW, baseH) -> SetGUIView(x, y, scale).
// QabLib_Host does all three every frame for the parts it drives.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Math.h"
#include "engine/gui/Gui.h"

namespace tamago {

class QabLib_GSystem;
class QabLib_Image;
class Texture;

class QabLib_Graphics {
  public:
    // Anchor and flip bits of the `flag` arguments, combined with |.
    static constexpr int32_t LEFT = 0, TOP = 0, HCENTER = 1, VCENTER = 2, RIGHT = 4, BOTTOM = 8;
    static constexpr int32_t SCALE = 16, TILE = 32;  // defined for callers; no operation reacts to them
    static constexpr int32_t HFLIP = 64, VFLIP = 128;
    static constexpr int32_t kAnchorBits = HCENTER | VCENTER | RIGHT | BOTTOM;

    // Primitive kinds of drawGraphic.
    static constexpr int D_DRECT = 0, D_FRECT = 1, D_DCIRCLE = 2, D_FCIRCLE = 3, D_LINE = 4, D_TRIANGLES = 5;

    QabLib_Graphics();

    // --- set-up and view
    // `_mat` is the draw list every primitive goes to (nothing is drawn while it is null); `_myGUIStyle`
    // measures and draws text.
    void fastInit(Gui* _mat, GuiStyle _myGUIStyle);
    void init(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight);
    // Letterbox geometry for a screen of w x h pixels (screenScale, orgX/orgY, screenWidth/Height in
    // logical units); also the pixel size the normalised coordinates are taken against.
    void resize(int32_t w, int32_t h);
    void SetGUIView(float _x, float _y, float _scal);
    void setOrigin(float x, float y) { nowAddX = x, nowAddY = y; }
    void setTranslate(float x, float y) { nowAddX += x, nowAddY += y; }
    float getAddX() const { return nowAddX * scale; }
    float getAddY() const { return nowAddY * scale; }
    float returnscale() const { return scale; }
    float returnAspct() const { return screenHeight ? float(screenWidth) / float(screenHeight) : 0.0f; }

    // --- colour
    void setColor(int32_t r, int32_t g, int32_t b) { nowColor = {r, g, b, nowColor[3]}; }
    void setColor(int32_t r, int32_t g, int32_t b, int32_t alpha) { nowColor = {r, g, b, alpha}; }
    // Packed 0xAARRGGBB (alpha read unsigned).
    void setColor(uint32_t color);
    void setAlpha(int32_t alpha) { nowColor[3] = alpha; }
    static uint32_t getColorOfRGB(int32_t r, int32_t g, int32_t b);
    static uint32_t getColorOfRGBA(int32_t r, int32_t g, int32_t b, int32_t a);
    void colorFilter(float r, float g, float b) { colorFilter_now = {r, g, b, 1}; }
    // Stored here and in the system object; nothing draws differently for it.
    void colorGrayScale(bool grayScale);

    // --- shapes (logical units)
    void fillRect(float x, float y, float w, float h);
    void fillAll();
    // Outline of the rectangle inset by one unit: (x+1, y+1) to (x+w-1, y+h-1).
    void drawRect(float x, float y, float w, float h);
    void drawLine(float x0, float y0, float x1, float y1);
    void drawTraiangles(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    // Black bars over the letterbox margins (alpha kept), when there are any.
    void braindLeftRight();
    void braindTopBotton();

    // --- images (nothing drawn for a missing image or texture)
    void drawImage(const QabLib_Image* image, float x, float y, int32_t flag);
    void drawScaleImage(const QabLib_Image* image, float x, float y, float w, float h, int32_t flag);
    // Draws at `alpha`, then leaves alpha at 255.
    void drawAlphaImage(const QabLib_Image* image, float x, float y, int32_t flag, int32_t alpha);
    void drawRegion(const QabLib_Image* image, float sx, float sy, float sw, float sh, float x, float y,
                    int32_t flag);
    void drawScaleRegion(const QabLib_Image* image, float sx, float sy, float sw, float sh, float x, float y,
                         float w, float h, int32_t flag);
    // The region scaled by `rscale` about (bx, by); anchors apply to the scaled size, flips stay.
    void drawRelativeScaleRegion(const QabLib_Image* image, float sx, float sy, float sw, float sh, float x,
                                 float y, int32_t flag, float bx, float by, float rscale);
    void drawTransImage() {}
    void draw3DImage() {}
    void draw3DString() {}

    // --- text
    void setFont(int32_t size) { fontSize = size; }
    void drawString(std::string_view str, float x, float y, int32_t flag);
    // Screen pixels, in the style as last sized by drawString.
    int32_t stringWidth(std::string_view mozi) const;
    int32_t stringHeight(std::string_view mozi) const;
    int32_t stringWidth(std::string_view, int32_t) const { return 0; }
    int32_t stringHeight() const { return 0; }
    // The text's width in logical units.
    float GUIGetRectStr_Notw(std::string_view _w) const;
    static int32_t Strcmp(std::string_view moji1, std::string_view moji2) { return moji1 == moji2 ? 0 : 1; }

    // --- mapping (screen-pixel rectangles, origin top-left)
    RectF GUIGetRect(float _x, float _y, float _w, float _h, int32_t flag, int32_t moziFlag) const;
    RectF GUIGetRect(float _x, float _y, float _w, float _h, int32_t flag) const {
        return GUIGetRect(_x, _y, _w, _h, flag, 0);
    }
    RectF GUIGetRect(RectF rect) const { return GUIGetRect(rect.x, rect.y, rect.w, rect.h, LEFT | TOP, 0); }
    RectF GUIGetStringRect(float _x, float _y, float _w, float _h, int32_t flag) const;
    float GUIGetRect_w() const { return _GUIscale * float(baseWidth); }
    float GUIGetRect_w(float _w) const { return _GUIscale * _w; }

    // --- mirror box: flipped drawing mirrors positions inside it
    void setGroup(int32_t x, int32_t y, int32_t w, int32_t h);
    void freeGroup() { isGroupDraw = false; }

    // There is no clipping and no clear: every primitive is drawn whole over the frame.
    void setClearColor() {}
    void clear() {}
    void clipRect() {}
    void clearClip() {}
    void setOrth_and_Translate() {}
    void Set3DCamera() {}
    void Reset3DCamera() {}
    void clear_3D() {}
    void allResetString() {}

    // --- fields
    bool GUIGLFLag = false;
    Gui* mat = nullptr;
    GuiStyle myGUIStyle;
    QabLib_GSystem* gSys = nullptr;  // set by the host
    int32_t baseWidth = 0, baseHeight = 0;
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t orgX = 0, orgY = 0;
    float screenScale = 0;
    float scale = 0;
    float nowAddX = 0, nowAddY = 0;
    Vec2 _offset;
    float _GUIscale = 1;
    std::array<int32_t, 4> nowColor{0, 0, 0, 255};
    std::array<float, 4> colorFilter_now{0, 0, 0, 0};
    bool isGrayScale = false;
    int32_t fontSize = 24;
    std::array<float, 12> vertexs{};
    std::array<float, 16> colors{};
    std::array<float, 8> textcode{};
    bool isGroupDraw = false;
    int32_t groupX = 0, groupY = 0, groupW = 0, groupH = 0;
    // Thickness of outlines and lines in screen pixels (the line-list width of the backend).
    float lineWidth = 1;
    // Screen size in pixels that normalised coordinates are taken against (from resize).
    int32_t pixelWidth = 0, pixelHeight = 0;

  private:
    // Draws the first elementNumber vertices of `vertexs` as primitive `kind` in colour `colors[0..3]`.
    void drawGraphic(int kind, int elementNumber);
    void setVertex(int i, float x, float y) { vertexs[size_t(i) * 3] = x, vertexs[size_t(i) * 3 + 1] = y; }
    float mapX(float x) const { return nowAddX + _offset.x + x * _GUIscale; }
    float mapY(float y) const { return nowAddY + _offset.y + y * _GUIscale; }
    Vec2 normalised(float px, float py) const;
    void shapeColour();
    void line(Vec2 a, Vec2 b);
    bool canDrawImage(const QabLib_Image* image) const;
    // Text size in the style as last sized. Measuring asks the font for every glyph (and resizing the
    // font between labels of different sizes reloads them), so sizes are kept per size and text.
    Vec2 measured(std::string_view text) const;
    mutable std::unordered_map<std::string, Vec2> measures_;
};

}  // namespace tamago
