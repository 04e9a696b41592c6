// Drawing through the engine's immediate-mode list: logical units -> screen pixels (origin top-left)
// -> normalised coordinates (origin bottom-left), one list command per primitive.
#include "lib/core/QabLib_Graphics.h"

#include <cmath>

#include "engine/Render.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Image.h"

namespace tamago {

namespace {

// A w x h box whose point (x, y) is where the anchor flags say: its top-left unless they name its
// right, bottom or centre.
RectF anchored(float x, float y, float w, float h, int32_t flag) {
    // Each flag is tested on its own, so a corner combines two of them: RIGHT | BOTTOM moves a 40
    // x 20 box at (100, 50) to (60, 30).
    if (flag & QabLib_Graphics::RIGHT) x -= w;
    if (flag & QabLib_Graphics::BOTTOM) y -= h;
    if (flag & QabLib_Graphics::HCENTER) x -= w / 2;
    if (flag & QabLib_Graphics::VCENTER) y -= h / 2;
    return {x, y, w, h};
}

}  // namespace

QabLib_Graphics::QabLib_Graphics() = default;

// Resets the drawing state but leaves nowColor, the view and the mirror box as they were. The
// filter must be set here because its field starts at all zeros, which would multiply every
// shape's colour and alpha to nothing.
void QabLib_Graphics::fastInit(Gui* _mat, GuiStyle _myGUIStyle) {
    mat = _mat;
    myGUIStyle = _myGUIStyle;
    GUIGLFLag = true;
    scale = 1;
    screenScale = 1;
    fontSize = 24;
    colorFilter_now = {1, 1, 1, 1};
    isGrayScale = false;
}

void QabLib_Graphics::init(int32_t width, int32_t height, int32_t baseW, int32_t baseH) {
    // The base size has to be stored first, since resize derives the letterbox from it.
    baseWidth = baseW;
    baseHeight = baseH;
    resize(width, height);
}

void QabLib_Graphics::resize(int32_t w, int32_t h) {
    pixelWidth = w;
    pixelHeight = h;
    nowAddX = nowAddY = 0;
    // An empty size would divide by zero below. The pixel size and the cleared translation are
    // already in place by then, while the letterbox fields keep their earlier values.
    if (w <= 0 || h <= 0 || baseWidth <= 0 || baseHeight <= 0) return;
    const float B = float(baseWidth), H = float(baseHeight), fw = float(w), fh = float(h);
    if (fw / B < fh / H) {  // relatively taller than the logical screen: margins above and below
        screenScale = fw / B;
        orgX = 0;
        screenWidth = baseWidth;
        // With a 480 x 800 base on 1080 x 2400 pixels, the screen is 1066.67 units high: the spare
        // 266 gives orgY 133, and screenHeight rounds up to 1067 so that the last partial unit is
        // covered.
        orgY = int32_t(fh * B / fw - H) / 2;
        screenHeight = int32_t(fh * B / fw + 0.999f);
    } else {
        // Equal proportions also come here and give orgX 0. A 480 x 800 base on 1600 x 1200 pixels
        // gives screenScale 1.5, orgX 293 and screenWidth 1067.
        screenScale = fh / H;
        orgY = 0;
        screenHeight = baseHeight;
        orgX = int32_t(fw * H / fh - B) / 2;
        screenWidth = int32_t(fw * H / fh + 0.999f);
    }
}

void QabLib_Graphics::SetGUIView(float _x, float _y, float _scal) {
    // Replaces the view rather than adding to it. The mapping uses only these values and
    // nowAddX/nowAddY, so screenScale and orgX/orgY have no effect on positions unless the caller
    // works them into the arguments.
    _offset = {_x, _y};
    _GUIscale = _scal;
}

// --- colour ------------------------------------------------------------------------------------------------

void QabLib_Graphics::setColor(uint32_t color) {
    // 0x80FF4000 becomes red 255, green 64, blue 0, alpha 128.
    nowColor = {int32_t((color >> 16) & 0xFF), int32_t((color >> 8) & 0xFF), int32_t(color & 0xFF),
                int32_t(color >> 24)};
}

uint32_t QabLib_Graphics::getColorOfRGB(int32_t r, int32_t g, int32_t b) {
    // Components are combined without masking, so each must lie in 0..255 or it spills into its
    // neighbours' bits.
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

uint32_t QabLib_Graphics::getColorOfRGBA(int32_t r, int32_t g, int32_t b, int32_t a) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

void QabLib_Graphics::colorGrayScale(bool grayScale) {
    isGrayScale = grayScale;
    if (gSys) gSys->isGrayScale = grayScale;
}

// --- primitives
// ----------------------------------------------------------------------------------------------

Vec2 QabLib_Graphics::normalised(float px, float py) const {
    // A size not yet set counts as 1, which avoids dividing by zero. On 1080 x 2400 pixels, (540,
    // 600) becomes (0.5, 0.75): y is flipped because the origin moves to the bottom.
    const float w = pixelWidth > 0 ? float(pixelWidth) : 1, h = pixelHeight > 0 ? float(pixelHeight) : 1;
    return {px / w, (h - py) / h};
}

void QabLib_Graphics::shapeColour() {
    // Shapes must call this before drawGraphic, which reads colors and not nowColor; otherwise
    // they would be drawn in the previous shape's colour.
    for (size_t i = 0; i < 4; ++i) colors[i] = float(nowColor[i]) / 255.0f * colorFilter_now[i];
}

void QabLib_Graphics::line(Vec2 a, Vec2 b) {
    // A line list draws whole pixels: centre the stroke on the pixels the end points name and square
    // the caps, so that the four sides of an outline meet at the corners.
    const float half = (lineWidth > 0 ? lineWidth : 1) / 2;
    a = a + Vec2{0.5f, 0.5f};
    b = b + Vec2{0.5f, 0.5f};
    float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::hypot(dx, dy);
    // A zero-length line has no direction, so it is taken as horizontal and comes out as a square
    // dot one line width across.
    if (len > 0)
        dx /= len, dy /= len;
    else
        dx = 1, dy = 0;
    // u runs along the stroke and n across it. For (10, 20) to (15, 20) at width 1, the quad spans
    // x 10 to 16 and y 20 to 21: pixels 10 to 15 of row 20, both ends included.
    const Vec2 u{dx * half, dy * half}, n{-dy * half, dx * half};
    const Vec2 p0 = a - u + n, p1 = b + u + n, p2 = b + u - n, p3 = a - u - n;
    const Color c{colors[0], colors[1], colors[2], colors[3]};
    mat->quad(normalised(p0.x, p0.y), normalised(p1.x, p1.y), normalised(p2.x, p2.y), normalised(p3.x, p3.y),
              c);
}

void QabLib_Graphics::drawGraphic(int kind, int elementNumber) {
    if (!mat) return;
    // Vertices are stored three floats apart, but only x and y are used. They are already screen
    // pixels here.
    auto v = [&](int i) { return Vec2{vertexs[size_t(i) * 3], vertexs[size_t(i) * 3 + 1]}; };
    const Color c{colors[0], colors[1], colors[2], colors[3]};
    auto n = [&](int i) { return normalised(v(i).x, v(i).y); };
    switch (kind) {
        case D_DRECT:
            // The outline joins successive vertices and closes back to the first, so they must be
            // in perimeter order, unlike the strip order of D_FRECT.
            if (elementNumber < 4) return;
            line(v(0), v(1));
            line(v(1), v(2));
            line(v(2), v(3));
            line(v(3), v(0));
            break;
        case D_FRECT:  // a strip A, B, C, D is the fan A, B, D, C
            if (elementNumber < 4) return;
            mat->quad(n(0), n(1), n(3), n(2), c);
            break;
        case D_LINE:
            if (elementNumber < 2) return;
            line(v(0), v(1));
            break;
        case D_TRIANGLES:
            if (elementNumber < 3) return;
            mat->triangle(n(0), n(1), n(2), c);
            break;
        default:  // circles are not drawn
            break;
    }
}

void QabLib_Graphics::fillRect(float x, float y, float w, float h) {
    // Both edges are mapped, rather than a position and a scaled size, so rectangles that share a
    // logical edge also share the pixel edge.
    const float l = mapX(x), t = mapY(y), r = mapX(x + w), b = mapY(y + h);
    setVertex(0, r, b);
    setVertex(1, l, b);
    setVertex(2, r, t);
    setVertex(3, l, t);
    shapeColour();
    drawGraphic(D_FRECT, 4);
}

void QabLib_Graphics::fillAll() {
    // Logical (0, 0) is the corner of the base area, so the fill starts one margin before it. With
    // orgY 133 and screenHeight 1067 it runs from y -133 to 934.
    fillRect(float(-orgX), float(-orgY), float(screenWidth), float(screenHeight));
}

void QabLib_Graphics::drawRect(float x, float y, float w, float h) {
    // The inset is applied before mapping, so it grows with the view scale: a 10 x 10 box at (0,
    // 0) is outlined from (1, 1) to (9, 9).
    const float l = mapX(x + 1), t = mapY(y + 1), r = mapX(x + w - 1), b = mapY(y + h - 1);
    setVertex(0, l, t);
    setVertex(1, l, b);
    setVertex(2, r, b);
    setVertex(3, r, t);
    shapeColour();
    drawGraphic(D_DRECT, 4);
}

void QabLib_Graphics::drawLine(float x0, float y0, float x1, float y1) {
    // Only the end points go through the view; the stroke's thickness stays in screen pixels at
    // any scale.
    setVertex(0, mapX(x0), mapY(y0));
    setVertex(1, mapX(x1), mapY(y1));
    shapeColour();
    drawGraphic(D_LINE, 2);
}

void QabLib_Graphics::drawTraiangles(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    setVertex(0, mapX(float(x1)), mapY(float(y1)));
    setVertex(1, mapX(float(x2)), mapY(float(y2)));
    setVertex(2, mapX(float(x3)), mapY(float(y3)));
    shapeColour();
    drawGraphic(D_TRIANGLES, 3);
}

void QabLib_Graphics::braindLeftRight() {
    if (orgX <= 0) return;
    // nowColor stays black afterwards, so callers must set their own colour again before drawing
    // more shapes or text.
    setColor(0, 0, 0);
    // The bar ends exactly at the base area's edge and reaches 20 units past the margin, which
    // hides rounding at the screen's border. Starting at y 0 is enough because resize leaves orgY
    // at 0 whenever orgX is positive.
    fillRect(float(-orgX - 20), 0, float(orgX + 20), float(screenHeight));
    fillRect(float(baseWidth), 0, float(orgX + 20), float(screenHeight));
}

void QabLib_Graphics::braindTopBotton() {
    if (orgY <= 0) return;
    setColor(0, 0, 0);
    // The counterpart of the side bars: resize sets orgX to 0 when there are margins above and
    // below, so x can start at 0.
    fillRect(0, float(-orgY - 20), float(screenWidth), float(orgY + 20));
    fillRect(0, float(baseHeight), float(screenWidth), float(orgY + 20));
}

// --- mapping
// ---------------------------------------------------------------------------------------------------

RectF QabLib_Graphics::GUIGetRect(float _x, float _y, float _w, float _h, int32_t flag,
                                  int32_t moziFlag) const {
    if (isGroupDraw) {
        // Mirrors the box inside the group by its left edge and width. In a group at x 100 with
        // width 200, a box at 120 with width 30 moves to 250, keeping its 20-unit gap but on the
        // other side.
        if (flag & HFLIP) _x = float(2 * groupX + groupW) - _x - _w;
        if (flag & VFLIP) _y = float(2 * groupY + groupH) - _y - _h;
    }
    // A moziFlag of 0 means a size in logical units, which is scaled; any other value means the
    // size is already in pixels, as drawString passes for measured text.
    const float w = moziFlag == 0 ? _w * _GUIscale : _w, h = moziFlag == 0 ? _h * _GUIscale : _h;
    return anchored(mapX(_x), mapY(_y), w, h, flag);
}

RectF QabLib_Graphics::GUIGetStringRect(float _x, float _y, float _w, float _h, int32_t flag) const {
    // Takes a size in pixels and ignores the mirror box, even when a flip flag is set.
    return anchored(mapX(_x), mapY(_y), _w, _h, flag);
}

void QabLib_Graphics::setGroup(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Stays in force until freeGroup. It affects only what is placed through GUIGetRect with a
    // flip flag, so rectangles, lines and triangles are not mirrored.
    groupX = x, groupY = y, groupW = w, groupH = h;
    isGroupDraw = true;
}

// --- images
// ----------------------------------------------------------------------------------------------------

bool QabLib_Graphics::canDrawImage(const QabLib_Image* image) const {
    return mat && image && image->bg;
}

void QabLib_Graphics::drawImage(const QabLib_Image* image, float x, float y, int32_t flag) {
    if (!canDrawImage(image)) return;
    // The texture's size is used as a logical size too, so one texel covers one logical unit
    // before the view scale.
    const float w = float(image->bg->width()), h = float(image->bg->height());
    drawScaleRegion(image, 0, 0, w, h, x, y, w, h, flag);
}

void QabLib_Graphics::drawScaleImage(const QabLib_Image* image, float x, float y, float w, float h,
                                     int32_t flag) {
    if (!canDrawImage(image)) return;
    drawScaleRegion(image, 0, 0, float(image->bg->width()), float(image->bg->height()), x, y, w, h, flag);
}

void QabLib_Graphics::drawAlphaImage(const QabLib_Image* image, float x, float y, int32_t flag,
                                     int32_t alpha) {
    // Returning here leaves the current alpha alone; once past this point it ends at 255, even if
    // there is no draw list.
    if (!image || !image->bg) return;
    setAlpha(alpha);
    drawImage(image, x, y, flag);
    setAlpha(255);
}

void QabLib_Graphics::drawRegion(const QabLib_Image* image, float sx, float sy, float sw, float sh, float x,
                                 float y, int32_t flag) {
    drawScaleRegion(image, sx, sy, sw, sh, x, y, sw, sh, flag);
}

void QabLib_Graphics::drawScaleRegion(const QabLib_Image* image, float sx, float sy, float sw, float sh,
                                      float x, float y, float w, float h, int32_t flag) {
    if (!canDrawImage(image)) return;
    // The filter scales the colour and the alpha fades it; the draw list blends straight alpha, so the
    // fade is not applied to the colour a second time.
    const float a = float(nowColor[3]) / 255.0f;
    // Only the alpha of nowColor reaches an image; its red, green and blue do not tint it.
    const Color tint{colorFilter_now[0], colorFilter_now[1], colorFilter_now[2], a * colorFilter_now[3]};
    const RectF r = GUIGetRect(x, y, w, h, flag, 0);
    setVertex(0, r.x + r.w, r.y + r.h);  // A right-bottom, B left-bottom, C right-top, D left-top
    setVertex(1, r.x, r.y + r.h);
    setVertex(2, r.x + r.w, r.y);
    setVertex(3, r.x, r.y);
    // The draw list's texture rows count from the top, so v is taken from the top of the texture.
    const float W = float(image->bg->width()), Ht = float(image->bg->height());
    // The source rectangle is in texels: on a 256-wide texture, sx 64 and sw 32 give u from 0.25
    // to 0.375.
    const float u0 = sx / W, u1 = (sx + sw) / W, vTop = sy / Ht, vBottom = (sy + sh) / Ht;
    std::array<Vec2, 4> uv{Vec2{u1, vBottom}, Vec2{u0, vBottom}, Vec2{u1, vTop}, Vec2{u0, vTop}};
    // Flips exchange texture coordinates and leave the corners in place. The vertical swap can
    // exchange whole pairs because both corners on one side share the same u, so the two flips
    // combine in either order.
    if (flag & HFLIP) {
        std::swap(uv[0].x, uv[1].x);
        std::swap(uv[2].x, uv[3].x);
    }
    if (flag & VFLIP) {
        std::swap(uv[0], uv[2]);
        std::swap(uv[1], uv[3]);
    }
    for (size_t i = 0; i < 4; ++i) textcode[i * 2] = uv[i].x, textcode[i * 2 + 1] = uv[i].y;
    auto n = [&](int i) { return normalised(vertexs[size_t(i) * 3], vertexs[size_t(i) * 3 + 1]); };
    // Corners and texture coordinates must be reordered alike, from strip to fan, or the picture
    // would twist.
    mat->quad(n(0), n(1), n(3), n(2), tint, image->bg, uv[0], uv[1], uv[3], uv[2]);
}

void QabLib_Graphics::drawRelativeScaleRegion(const QabLib_Image* image, float sx, float sy, float sw,
                                              float sh, float x, float y, int32_t flag, float bx, float by,
                                              float rscale) {
    // Anchors are resolved here against the scaled size, then removed from the flags so that the
    // box is not shifted twice. With x 110, bx 100, rscale 2, sw 20 and HCENTER, the left edge is
    // 120 - 20 = 100 and the width 40.
    const RectF r = anchored((x - bx) * rscale + bx, (y - by) * rscale + by, sw * rscale, sh * rscale, flag);
    drawScaleRegion(image, sx, sy, sw, sh, r.x, r.y, r.w, r.h, flag & ~kAnchorBits);
}

// --- text
// ------------------------------------------------------------------------------------------------------

void QabLib_Graphics::drawString(std::string_view str, float x, float y, int32_t flag) {
    if (str.empty()) return;
    myGUIStyle.color = {float(nowColor[0]) / 255.0f, float(nowColor[1]) / 255.0f, float(nowColor[2]) / 255.0f,
                        float(nowColor[3]) / 255.0f};
    // Must come before measuring, which uses the style's size. A view scale of 2.25, base width
    // 480 and font size 24 give 51.84, cut to 51. The colour filter is not applied to text.
    myGUIStyle.fontSize = int(_GUIscale * float(baseWidth) * float(fontSize) / 500.0f);
    if (!mat) return;
    const Vec2 size = measured(str);  // stringWidth and stringHeight in one measure
    const RectF r = GUIGetRect(x, y, float(int32_t(size.x)), float(int32_t(size.y)), flag, 1);
    mat->label(r, std::string(str), myGUIStyle);
}

Vec2 QabLib_Graphics::measured(std::string_view text) const {
    if (!mat || text.empty()) return {};
    std::string key = std::to_string(myGUIStyle.fontSize);
    // The separator keeps size and text apart: without it, size 2 with "4a" and size 24 with "a"
    // would share a key.
    key += '\x1f';
    key += text;
    if (const auto it = measures_.find(key); it != measures_.end()) return it->second;
    if (measures_.size() >= 512) measures_.clear();  // texts that change every frame: stay bounded
    const Vec2 size = mat->measure(std::string(text), myGUIStyle);
    measures_.emplace(std::move(key), size);
    return size;
}

int32_t QabLib_Graphics::stringWidth(std::string_view mozi) const {
    // setFont alone does not change the result; the new size counts only after the next non-empty
    // drawString has updated the style.
    return int32_t(measured(mozi).x);
}

int32_t QabLib_Graphics::stringHeight(std::string_view mozi) const {
    return int32_t(measured(mozi).y);
}

float QabLib_Graphics::GUIGetRectStr_Notw(std::string_view _w) const {
    // Undoes the view scale, so 90 pixels at scale 2.25 are 40 units; a zero scale yields 0
    // instead of a division by zero.
    return _GUIscale != 0 ? float(stringWidth(_w)) / _GUIscale : 0.0f;
}

}  // namespace tamago
