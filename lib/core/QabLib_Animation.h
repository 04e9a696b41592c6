// A cut-out sprite animation read from a byte-coded record (QabAnimeRecord.h): modules cut from one
// image, frames of positioned and optionally mirrored modules with two hit rectangles, actions made of
// frame sequences. Typical use: fastInit2, setLoadData + load (or SetAnimeData + SetImage),
// setPosition, setAnimeLoop(0); then every frame proc and a DrawAnimetion.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/core/EdgeRect.h"
#include "lib/core/QabLib_Object.h"

namespace tamago {

class QabLib_Graphics;
class QabLib_GSystem;

class QabLib_Animation : public QabLib_Object {
  public:
    using QabLib_Object::getImage;
    using QabLib_Object::setAnime;
    using QabLib_Object::SetImage;

    void fastInit2() override;
    void freeAnime() override;

    void SetImage(std::shared_ptr<QabLib_Image> _img) { QabLib_Object::SetImage(std::move(_img), 0); }
    std::shared_ptr<QabLib_Image> getImage() const { return QabLib_Object::getImage(0); }
    void setLoadData(std::string_view _dataName, int32_t _dataNumber, std::string_view _imageName,
                     int32_t _imageNumber);
    // The record from entry dataNumber of pack dataName and the image from entry imageNumber of pack
    // imageName, both loaded through slot resDevNumber (freed afterwards). 1 when both loaded; 0 with
    // lastError() saying why.
    int32_t load(QabLib_GSystem& gSys, int resDevNumber);
    // Parses the record at `offset`, scaled by animeScale. 1 when it is sound; 0 (with lastError(), and
    // the animation left empty) when it is malformed.
    int32_t SetAnimeData(std::span<const uint8_t> data, size_t offset);
    // Hit rectangle col (0 or 1) of the current frame, scaled; none when no step is current or the
    // stored left or top is 0.
    std::optional<EdgeRect> GetFlameRect(int col) const;
    static int32_t connectRead(std::span<const uint8_t> buffer, int pos, int readByte);

    // At the object's position (or dx, dy), minus the offsets; the forms without scale respect disp and
    // hide and clamp the timer at 0, the forms with scale draw at once.
    void DrawAnimetion(QabLib_Graphics& g, float offX, float offY);
    void DrawAnimetion(QabLib_Graphics& g, float offX, float offY, float scale);
    void DrawAnimetion(QabLib_Graphics& g, const QabLib_Image* img, float offX, float offY);
    void DrawAnimetion(QabLib_Graphics& g, const QabLib_Image* img, float offX, float offY, float scale);
    void DrawAnimetion(QabLib_Graphics& g, float dx, float dy, float offX, float offY);
    void DrawAnimetion(QabLib_Graphics& g, float dx, float dy, float offX, float offY, float scale);

    const std::string& lastError() const { return lastError_; }

    std::vector<int16_t> moduleData, frameData, spriteData, actionData, sequenceData;
    std::vector<uint8_t> moduleException;  // never filled by this library
    int16_t moduleExceptionCounter = 0, moduleCounter = 0, spriteCounter = 0, frameCounter = 0,
            actionCounter = 0, sequenceCounter = 0;
    std::string dataName;
    int32_t dataNumber = 0;
    std::string imageName;
    int32_t imageNumber = 0;

  protected:
    int32_t setAnime(int32_t setA, bool loop, int32_t pri) override;

  private:
    // The frame of the current step, or -1 when the action or step is outside the record.
    int currentFrame() const;
    void drawFrame(QabLib_Graphics& g, const QabLib_Image* img, float dx, float dy, float offX, float offY,
                   float scale);
    std::string lastError_;
};

}  // namespace tamago
