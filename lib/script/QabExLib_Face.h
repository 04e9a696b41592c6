// A talking character portrait of the adventure layer: a base picture with an eye and a mouth picture
// over it. Each expression is a vertical strip of cells (eyes open to closed, mouths closed to open);
// the face blinks on its own, moves its mouth while its character's line is being revealed, glides to
// new positions, scales about its feet, fades, and can be drawn mirrored.
//
// Set-up: fastInit2, then setEye / setMouth and their cell rectangles per expression, then load (or
// let the first EV_ON_FACE load it). Each frame: math (the adventure layer's FaceProc) and draw.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tamago {

class QabLib_Graphics;
class QabLib_GSystem;
class QabLib_Image;

class QabExLib_Face {
  public:
    static constexpr int32_t LEFT = 0, TOP = 0, HCENTER = 1, VCENTER = 2, RIGHT = 4, BOTTOM = 8;

    using Rect = std::array<int32_t, 4>;  // x, y, w, h

    // The blink and mouth sequences (cell per frame), shared by every face; index = eyeAnime / mouthAnime.
    static const std::array<std::vector<int32_t>, 3>& eyeAnimeData();
    static const std::array<std::vector<int32_t>, 3>& mouthAnimeData();

    void fastInit2(const std::string& faceName, const std::string& baseName, int32_t eyeKindNumber,
                   int32_t mouthKindNumber, int32_t exNumber);

    void setEye(int32_t eyenum, const std::string& eyeName, int32_t eyeNumber, int32_t x, int32_t y);
    // Cell k of an n-cell strip = (0, k * imageHeight / n, imageWidth, imageHeight / n + hosei).
    void setEyeRect(int32_t eyenum, int32_t imageWidth, int32_t imageHeight, int32_t hosei);
    void setEyeRectAuto(int32_t eyenum, int32_t imageWidth, int32_t imageHeight) {
        setEyeRect(eyenum, imageWidth, imageHeight, 0);
    }
    // One pixel less per cell, so a neighbouring cell never bleeds in when scaled.
    void setEyeRectAuto2(int32_t eyenum, int32_t imageWidth, int32_t imageHeight) {
        setEyeRect(eyenum, imageWidth, imageHeight, -1);
    }
    void setEyeRectOne(int32_t eyenum, int32_t num, int32_t x, int32_t y, int32_t w, int32_t h);
    void setMouth(int32_t mouthnum, const std::string& mouthName, int32_t mouthNumber, int32_t x, int32_t y);
    void setMouthRect(int32_t mouthnum, int32_t imageWidth, int32_t imageHeight, int32_t hosei);
    void setMouthRectAuto(int32_t mouthnum, int32_t imageWidth, int32_t imageHeight) {
        setMouthRect(mouthnum, imageWidth, imageHeight, 0);
    }
    void setMouthRectAuto2(int32_t mouthnum, int32_t imageWidth, int32_t imageHeight) {
        setMouthRect(mouthnum, imageWidth, imageHeight, -1);
    }
    void setMouthRectOne(int32_t mouthnum, int32_t num, int32_t x, int32_t y, int32_t w, int32_t h);

    // Creates every picture still missing (base, and each strip whose name is set).
    void load(QabLib_GSystem& gSys) { load(gSys, *this); }
    void release(QabLib_GSystem& gSys) { release(gSys, *this); }
    static void load(QabLib_GSystem& gSys, QabExLib_Face& face);
    static void release(QabLib_GSystem& gSys, QabExLib_Face& face);

    void dispOn(QabLib_GSystem& gSys);
    void dispOn(QabLib_GSystem& gSys, int32_t x, int32_t y, int32_t flag);
    // The anchored point (flags above) becomes the top-left at once; a running glide stops.
    void setPosition(int32_t x, int32_t y, int32_t flag);
    void movePosition(int32_t x, int32_t y, int32_t flag, int32_t time);
    void changeFace(int32_t num) { changeFace(num, num); }
    void changeFace(int32_t eye, int32_t mouth);
    void changeScale(float setScale, int32_t time);
    void changeAlpha(int32_t setAlpha, int32_t time);
    void changeFaceName(const std::string& name) { faceName = name; }
    void changeFlip(int32_t f) { flip = f; }
    int32_t getAlphaTime() const { return alphaTimer; }

    // The per-frame step of an active face; kuchiPaku: its character is talking now.
    void math(QabLib_GSystem& gSys, bool kuchiPaku) { math(gSys, kuchiPaku, *this); }
    void draw(QabLib_Graphics& g) { draw(g, *this); }
    static void math(QabLib_GSystem& gSys, bool kuchiPaku, QabExLib_Face& face);
    static void draw(QabLib_Graphics& g, QabExLib_Face& face);

    // Width and height of the base picture (0 while it is not loaded).
    int32_t baseWidth() const;
    int32_t baseHeight() const;

    // --- fields
    std::string faceName;
    bool active = false;
    std::shared_ptr<QabLib_Image> baseImage;
    std::vector<std::shared_ptr<QabLib_Image>> eyeImage, mouthImage;
    std::vector<std::shared_ptr<QabLib_Image>> exImage;
    std::string baseName;
    int32_t eyeKindNumber = 0;
    std::vector<std::string> eyeName;
    std::vector<int32_t> eyeNumber;
    std::vector<std::vector<Rect>> eyeRect;
    std::vector<int32_t> eyeX, eyeY;
    int32_t mouthKindNumber = 0;
    std::vector<std::string> mouthName;
    std::vector<int32_t> mouthNumber;
    std::vector<std::vector<Rect>> mouthRect;
    std::vector<int32_t> mouthX, mouthY;
    std::vector<std::string> exImageName;
    int32_t x = 0, y = 0;
    int32_t eyeFaceNumber = 0, mouthFaceNumber = 0;
    int32_t eyeAnimeNumber = 0, mouthAnimeNumber = 0;
    int32_t goX = 0, goY = 0, goTime = 0;
    int32_t eyeAnime = 0, mouthAnime = 0;
    int32_t eyeTimer = -1, mouthTimer = -1;
    float scale = 1, goScale = 1;
    int32_t scaleTimer = 0;
    int32_t alpha = 100, goAlpha = 100;
    int32_t alphaTimer = 0;
    int32_t flip = 0;

  private:
    // The anchored point as the top-left of the base picture.
    void anchor(int32_t& px, int32_t& py, int32_t flag) const;
    // Draws cell `cell` of expression `kind` of one strip set; nothing for numbers outside the arrays.
    static void drawPart(QabLib_Graphics& g, const QabExLib_Face& f,
                         const std::vector<std::shared_ptr<QabLib_Image>>& images,
                         const std::vector<std::vector<Rect>>& rects, const std::vector<int32_t>& offX,
                         const std::vector<int32_t>& offY, int32_t kind, int32_t cell, int32_t flags);
};

}  // namespace tamago
