// Character faces: strips cut into cells, blinking and lip movement from the shared sequences, glides,
// scale about the feet, opacity, and mirrored drawing within the face.
#include "lib/script/QabExLib_Face.h"

#include "engine/Engine.h"
#include "engine/Render.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/core/QabLib_Image.h"

namespace tamago {

namespace {

// Builds a sequence of `length` frames that shows cell 0 throughout, then writes the listed
// {frame, cell} pairs over it. Each frame must lie in 0 to length - 1, because it is used as an
// index without a check.
std::vector<int32_t> blinkAt(int32_t length, std::initializer_list<std::pair<int32_t, int32_t>> cells) {
    std::vector<int32_t> s(static_cast<size_t>(length), 0);
    for (auto [frame, cell] : cells) s[static_cast<size_t>(frame)] = cell;
    return s;
}

template <class T>
bool inside(const std::vector<T>& v, int32_t i) {
    // The sign is tested before the cast, since a negative index cast to size_t becomes a huge
    // number.
    return i >= 0 && static_cast<size_t>(i) < v.size();
}

// Splits a strip of height h into n cells from top to bottom. With h = 120, n = 3 and hosei = -1
// the cells start at 0, 40 and 80 and are 39 high. The division drops a remainder: h = 100 gives
// 33 per cell and leaves the last row unused.
void cutStrip(std::vector<QabExLib_Face::Rect>& cells, int32_t n, int32_t w, int32_t h, int32_t hosei) {
    if (n <= 0) return;
    const int32_t ch = h / n;
    cells.assign(static_cast<size_t>(n), {});
    for (int32_t k = 0; k < n; ++k) cells[static_cast<size_t>(k)] = {0, k * ch, w, ch + hosei};
}

// Eyes and mouths are kept alike, each in parallel vectors indexed by expression: these set either.
struct Strips {
    // References into the face's own vectors, so whatever is set here lands in the face. The
    // object is made for a single call and must not outlive the face.
    std::vector<std::string>& name;
    std::vector<int32_t>& number;
    std::vector<std::vector<QabExLib_Face::Rect>>& rect;
    std::vector<int32_t>& x;
    std::vector<int32_t>& y;

    // Names a strip and makes room for its cells, whose rectangles are all zero until cut or
    // setOne fills them. It has to come before those two: cut takes the cell count stored here,
    // and a count of 0 makes it do nothing. An expression number outside the arrays made by
    // fastInit2 is ignored.
    void set(int32_t n, const std::string& picture, int32_t cells, int32_t px, int32_t py) {
        if (!inside(name, n)) return;
        const auto i = static_cast<size_t>(n);
        name[i] = picture;
        number[i] = std::max(0, cells);
        rect[i].assign(static_cast<size_t>(number[i]), QabExLib_Face::Rect{});
        x[i] = px;
        y[i] = py;
    }
    void cut(int32_t n, int32_t w, int32_t h, int32_t hosei) {
        if (inside(rect, n)) cutStrip(rect[size_t(n)], number[size_t(n)], w, h, hosei);
    }
    // Replaces the rectangle of one cell, for strips that are not evenly divided. A later cut of
    // the same strip overwrites it.
    void setOne(int32_t n, int32_t num, int32_t rx, int32_t ry, int32_t w, int32_t h) {
        if (inside(rect, n) && inside(rect[size_t(n)], num)) rect[size_t(n)][size_t(num)] = {rx, ry, w, h};
    }
};

using Images = std::vector<std::shared_ptr<QabLib_Image>>;

// Creates the picture of every named strip that has none yet.
void loadStrips(QabLib_GSystem& gSys, Images& images, const std::vector<std::string>& names) {
    // Images and names run in parallel by expression. A picture that is already there is kept, so
    // load can be called again, as each dispOn does, without creating it twice.
    for (size_t i = 0; i < images.size(); ++i)
        if (!images[i] && !names[i].empty()) images[i] = gSys.createResIDImage(names[i]);
}

// Frees the picture of every named strip that has one.
void releaseStrips(QabLib_GSystem& gSys, Images& images, const std::vector<std::string>& names) {
    for (size_t i = 0; i < images.size(); ++i)
        if (!names[i].empty() && images[i]) {
            gSys.freeImage(images[i]);
            // The emptied pointer is what lets a later load create the picture again.
            images[i].reset();
        }
}

Strips eyes(QabExLib_Face& f) {
    return {f.eyeName, f.eyeNumber, f.eyeRect, f.eyeX, f.eyeY};
}
Strips mouths(QabExLib_Face& f) {
    return {f.mouthName, f.mouthNumber, f.mouthRect, f.mouthX, f.mouthY};
}

}  // namespace

const std::array<std::vector<int32_t>, 3>& QabExLib_Face::eyeAnimeData() {
    // Built once, on the first call, and then shared. Sequence 1 shows cell 1 at frames 122 and
    // 126; sequence 2 goes 1, 2, 1 at frames 121 to 123 and again at 125 to 127. Sequence 2
    // therefore needs strips of three cells, as drawPart skips a cell the strip does not have.
    static const std::array<std::vector<int32_t>, 3> data{
        std::vector<int32_t>(16, 0),
        blinkAt(128, {{122, 1}, {126, 1}}),
        blinkAt(128, {{121, 1}, {122, 2}, {123, 1}, {125, 1}, {126, 2}, {127, 1}}),
    };
    return data;
}

const std::array<std::vector<int32_t>, 3>& QabExLib_Face::mouthAnimeData() {
    // Each sequence is 11 frames long and ends in closed frames, which make a short pause when a
    // long line repeats it. As with the eyes, sequence 2 uses cell 2 and needs a strip of three
    // cells.
    static const std::array<std::vector<int32_t>, 3> data{
        std::vector<int32_t>(11, 0),
        std::vector<int32_t>{0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0},
        std::vector<int32_t>{0, 1, 2, 1, 2, 1, 0, 0, 0, 0, 0},
    };
    return data;
}

// Sizes every parallel vector by the number of expressions, with negative counts taken as 0, and
// puts timers, scale, opacity and flip back to their defaults. Position, glide, the chosen
// expression numbers and baseImage keep their values. Strips set earlier are forgotten, so setEye
// and setMouth come after this.
void QabExLib_Face::fastInit2(const std::string& name, const std::string& base, int32_t eyeKinds,
                              int32_t mouthKinds, int32_t exNumber) {
    faceName = name;
    baseName = base;
    eyeKindNumber = std::max(0, eyeKinds);
    mouthKindNumber = std::max(0, mouthKinds);
    const auto ek = static_cast<size_t>(eyeKindNumber), mk = static_cast<size_t>(mouthKindNumber);
    eyeImage.assign(ek, nullptr);
    eyeName.assign(ek, {});
    eyeNumber.assign(ek, 0);
    eyeRect.assign(ek, {});
    eyeX.assign(ek, 0);
    eyeY.assign(ek, 0);
    mouthImage.assign(mk, nullptr);
    mouthName.assign(mk, {});
    mouthNumber.assign(mk, 0);
    mouthRect.assign(mk, {});
    mouthX.assign(mk, 0);
    mouthY.assign(mk, 0);
    exImage.assign(static_cast<size_t>(std::max(0, exNumber)), nullptr);
    exImageName.assign(static_cast<size_t>(std::max(0, exNumber)), {});
    eyeAnime = mouthAnime = 0;
    // -1 means not started: math picks a starting frame for the eyes, and the mouth rests until
    // its character talks.
    eyeTimer = mouthTimer = -1;
    eyeAnimeNumber = mouthAnimeNumber = 0;
    flip = 0;
    scale = goScale = 1;
    scaleTimer = 0;
    alpha = goAlpha = 100;
    alphaTimer = 0;
    active = false;
}

void QabExLib_Face::setEye(int32_t n, const std::string& name, int32_t cells, int32_t px, int32_t py) {
    eyes(*this).set(n, name, cells, px, py);
}

void QabExLib_Face::setEyeRect(int32_t n, int32_t w, int32_t h, int32_t hosei) {
    eyes(*this).cut(n, w, h, hosei);
}

void QabExLib_Face::setEyeRectOne(int32_t n, int32_t num, int32_t rx, int32_t ry, int32_t w, int32_t h) {
    eyes(*this).setOne(n, num, rx, ry, w, h);
}

void QabExLib_Face::setMouth(int32_t n, const std::string& name, int32_t cells, int32_t px, int32_t py) {
    mouths(*this).set(n, name, cells, px, py);
}

void QabExLib_Face::setMouthRect(int32_t n, int32_t w, int32_t h, int32_t hosei) {
    mouths(*this).cut(n, w, h, hosei);
}

void QabExLib_Face::setMouthRectOne(int32_t n, int32_t num, int32_t rx, int32_t ry, int32_t w, int32_t h) {
    mouths(*this).setOne(n, num, rx, ry, w, h);
}

// --- pictures --------------------------------------------------------------------------------------

void QabExLib_Face::load(QabLib_GSystem& gSys, QabExLib_Face& f) {
    // Needed before an anchor other than top-left can work, since the size comes from the loaded
    // base picture.
    if (!f.baseImage && !f.baseName.empty()) f.baseImage = gSys.createResIDImage(f.baseName);
    loadStrips(gSys, f.eyeImage, f.eyeName);
    loadStrips(gSys, f.mouthImage, f.mouthName);
}

// Names, cell rectangles and offsets stay, so load alone brings the face back. The active mark is
// not touched.
void QabExLib_Face::release(QabLib_GSystem& gSys, QabExLib_Face& f) {
    if (f.baseImage) gSys.freeImage(f.baseImage);
    f.baseImage.reset();
    releaseStrips(gSys, f.eyeImage, f.eyeName);
    releaseStrips(gSys, f.mouthImage, f.mouthName);
}

int32_t QabExLib_Face::baseWidth() const {
    return baseImage && baseImage->bg ? baseImage->bg->width() : 0;
}

int32_t QabExLib_Face::baseHeight() const {
    return baseImage && baseImage->bg ? baseImage->bg->height() : 0;
}

void QabExLib_Face::dispOn(QabLib_GSystem& gSys) {
    load(gSys);
    active = true;
}

// Loads before placing, because setPosition needs the size of the base picture to work out the
// anchor.
void QabExLib_Face::dispOn(QabLib_GSystem& gSys, int32_t px, int32_t py, int32_t flag) {
    dispOn(gSys);
    setPosition(px, py, flag);
}

// --- placing and changing --------------------------------------------------------------------------

void QabExLib_Face::anchor(int32_t& px, int32_t& py, int32_t flag) const {
    // Without a base picture there is no size to subtract, and the point itself is taken as the
    // top-left.
    if (!baseImage || !baseImage->bg) return;
    const int32_t w = baseWidth(), h = baseHeight();
    // The flags are tested one by one and add up, so give at most one per axis. With a picture 200
    // wide, x = 300 becomes 100 with RIGHT and 200 with HCENTER; LEFT and TOP are 0 and change
    // nothing.
    if (flag & RIGHT) px -= w;
    if (flag & BOTTOM) py -= h;
    if (flag & HCENTER) px -= w / 2;
    if (flag & VCENTER) py -= h / 2;
}

void QabExLib_Face::setPosition(int32_t px, int32_t py, int32_t flag) {
    anchor(px, py, flag);
    // The target is set along with the position; otherwise math would carry the face back to the
    // old target.
    x = goX = px;
    y = goY = py;
    goTime = 0;
}

// Only sets the target; math does the moving, starting from wherever the face is now. A time of 0
// or 1 lands on the next step.
void QabExLib_Face::movePosition(int32_t px, int32_t py, int32_t flag, int32_t time) {
    anchor(px, py, flag);
    goX = px;
    goY = py;
    goTime = time;
}

void QabExLib_Face::changeFace(int32_t eye, int32_t mouth) {
    eyeFaceNumber = eye;
    mouthFaceNumber = mouth;
}

// A time of 0 or less takes effect at once, without waiting for math.
void QabExLib_Face::changeScale(float setScale, int32_t time) {
    goScale = setScale;
    scaleTimer = std::max(0, time);
    if (time <= 0) scale = setScale;
}

// Opacity is in percent, 0 to 100; draw turns it into the 0 to 255 range.
void QabExLib_Face::changeAlpha(int32_t setAlpha, int32_t time) {
    goAlpha = setAlpha;
    alphaTimer = std::max(0, time);
    if (time <= 0) alpha = setAlpha;
}

// --- frame step ------------------------------------------------------------------------------------

void QabExLib_Face::math(QabLib_GSystem& gSys, bool kuchiPaku, QabExLib_Face& f) {
    if (!f.active) return;
    // Glide: an even share of the rest per frame, the last frame lands exactly.
    if (f.x != f.goX || f.y != f.goY) {
        if (f.goTime > 1) {
            // Integer division drops fractions, and sharing out the rest anew each frame makes up
            // for it. A way of 10 in 3 frames goes 3, then 7 / 2 = 3, then the last 4 in the
            // branch below.
            f.x += (f.goX - f.x) / f.goTime;
            f.y += (f.goY - f.y) / f.goTime;
            --f.goTime;
        } else {
            f.x = f.goX;
            f.y = f.goY;
            if (f.goTime > 0) --f.goTime;
        }
    } else if (f.goTime > 0) {
        // A glide to the place where the face already stands still lets its time run out.
        --f.goTime;
    }

    const auto& blink = eyeAnimeData()[size_t(std::clamp(f.eyeAnime, 0, 2))];
    // The mask leaves either 0 or 32, so a round of the blink starts at its beginning or 32 frames
    // in. This keeps faces that share a sequence from blinking in step.
    if (f.eyeTimer <= 0) f.eyeTimer = gSys.engine().random().range(0, 100) & 32;
    if (++f.eyeTimer >= static_cast<int32_t>(blink.size())) f.eyeTimer = 0;
    f.eyeAnimeNumber = blink[size_t(f.eyeTimer)];

    const auto& lips = mouthAnimeData()[size_t(std::clamp(f.mouthAnime, 0, 2))];
    // A lip sequence once begun plays to its end even if the talking stops. If the talking goes
    // on, the next line restarts it in the same step.
    if (f.mouthTimer >= 0 && ++f.mouthTimer >= static_cast<int32_t>(lips.size())) f.mouthTimer = -1;
    if (kuchiPaku && f.mouthTimer == -1) f.mouthTimer = 0;
    f.mouthAnimeNumber = f.mouthTimer >= 0 ? lips[size_t(f.mouthTimer)] : 0;

    if (f.goScale != f.scale) {
        if (f.scaleTimer < 2) {
            // Assigning the target exactly, rather than adding a last share, makes the comparison
            // above end the change and lets draw's test for 1.0 succeed.
            f.scale = f.goScale;
            f.scaleTimer = 0;
        } else {
            f.scale += (f.goScale - f.scale) / float(f.scaleTimer);
            --f.scaleTimer;
        }
    }
    if (f.goAlpha != f.alpha) {
        if (f.alphaTimer < 2) {
            f.alpha = f.goAlpha;
            f.alphaTimer = 0;
        } else {
            // From 0 to 100 in 3 frames this gives 33, then 33 + 67 / 2 = 66, and the branch above
            // sets 100.
            f.alpha += (f.goAlpha - f.alpha) / f.alphaTimer;
            --f.alphaTimer;
        }
    }
}

// --- drawing ---------------------------------------------------------------------------------------

void QabExLib_Face::drawPart(QabLib_Graphics& g, const QabExLib_Face& f,
                             const std::vector<std::shared_ptr<QabLib_Image>>& images,
                             const std::vector<std::vector<Rect>>& rects, const std::vector<int32_t>& offX,
                             const std::vector<int32_t>& offY, int32_t kind, int32_t cell, int32_t flags) {
    // The offsets and rectangles are as long as the images, so checking the expression against
    // images covers all of them.
    if (!inside(images, kind) || !inside(rects[size_t(kind)], cell)) return;
    const Rect& r = rects[size_t(kind)][size_t(cell)];
    const float px = float(f.x + offX[size_t(kind)]), py = float(f.y + offY[size_t(kind)]);
    const QabLib_Image* img = images[size_t(kind)].get();
    if (f.scale == 1.0f) {
        g.drawRegion(img, float(r[0]), float(r[1]), float(r[2]), float(r[3]), px, py, flags);
    } else {
        // The fixed point is the bottom middle of the base picture, not of the part. The base is
        // scaled about the same point, which keeps eyes and mouth in their places on it.
        const float bx = float(f.x) + float(f.baseWidth()) / 2, by = float(f.y + f.baseHeight());
        g.drawRelativeScaleRegion(img, float(r[0]), float(r[1]), float(r[2]), float(r[3]), px, py, flags, bx,
                                  by, f.scale);
    }
}

void QabExLib_Face::draw(QabLib_Graphics& g, QabExLib_Face& f) {
    if (!f.active) return;
    // Percent to 0 to 255: 50 becomes 127. It applies to the base and both parts, and is put back
    // to 255 at the end so that later drawing is not faded.
    g.setAlpha(f.alpha * 255 / 100);
    const int32_t flags =
        QabLib_Graphics::LEFT | QabLib_Graphics::TOP | (f.flip == 1 ? QabLib_Graphics::HFLIP : 0);
    const int32_t w = f.baseWidth(), h = f.baseHeight();
    if (f.scale == 1.0f) {
        g.drawImage(f.baseImage.get(), float(f.x), float(f.y), flags);
    } else {
        g.drawRelativeScaleRegion(f.baseImage.get(), 0, 0, float(w), float(h), float(f.x), float(f.y), flags,
                                  float(f.x) + float(w) / 2, float(f.y + h), f.scale);
    }
    // The eyes and mouth are drawn with the base picture's rectangle as their group; the group
    // must be ended before anything else is drawn.
    g.setGroup(f.x, f.y, w, h);
    if (f.eyeKindNumber > 0)
        drawPart(g, f, f.eyeImage, f.eyeRect, f.eyeX, f.eyeY, f.eyeFaceNumber, f.eyeAnimeNumber, flags);
    if (f.mouthKindNumber > 0)
        drawPart(g, f, f.mouthImage, f.mouthRect, f.mouthX, f.mouthY, f.mouthFaceNumber, f.mouthAnimeNumber,
                 flags);
    g.freeGroup();
    g.setAlpha(255);
}

}  // namespace tamago
