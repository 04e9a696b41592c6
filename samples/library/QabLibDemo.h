// The living reference of the library's drawing layer (scene library_demo): primitives and text with
// anchors and flips, pictures from packs and named textures, one pattern in three palettes, two sprite
// animations from compiled records (one mirrored, its hit rectangles shown) and touch rectangles that
// answer taps, holds and flicks, with the debug overlay switched from the screen. A QabLib_Part: the
// host on its parent feeds the touches and hands it the graphics object.
#pragma once

#include <memory>
#include <vector>

#include "lib/core/QabLib_Animation.h"
#include "lib/core/QabLib_Host.h"
#include "lib/core/QabLib_Image.h"

namespace tamago {

class QabLibDemo : public QabLib_Part {
  public:
    QabLibDemo() = default;
    // A copy takes the scene fields and loads its own pictures and animations.
    QabLibDemo(const QabLibDemo& o) : QabLib_Part(o), primitives(o.primitives), chicks(o.chicks) {}

    // Scene fields: extra primitives and extra chicks drawn each frame (the benchmark raises them).
    int primitives = 0;
    int chicks = 0;

    void libraryUpdate(QabLib_Host& host) override;
    void libraryDraw(QabLib_Host& host, QabLib_Graphics& g) override;

    // What the touch panel has seen, for the tests and the trace.
    int taps = 0, holds = 0, flicks = 0, jumps = 0;

  private:
    struct Chick {
        QabLib_Animation anim;
        float homeX = 0;
        bool showHits = false;
    };
    void load(QabLib_GSystem& gs);
    void panel(QabLib_Graphics& g, float x, float y, float w, float h, const char* title);
    void label(QabLib_Graphics& g, const char* text, float x, float y, int32_t flag, int size,
               uint32_t colour);
    void drawHeader(QabLib_Graphics& g);
    void drawAnchors(QabLib_Graphics& g);
    void drawPrimitives(QabLib_Graphics& g, int extra);
    void drawFlips(QabLib_Graphics& g);
    void drawPalettes(QabLib_Graphics& g);
    void drawChicks(QabLib_Graphics& g);
    void drawTouch(QabLib_Graphics& g, QabLib_GSystem& gs);

    bool loaded_ = false;
    int frame_ = 0;
    std::shared_ptr<QabLib_Image> background_, sheet_;
    std::vector<std::shared_ptr<QabLib_Image>> eggs_;
    std::vector<std::unique_ptr<Chick>> chicks_;
    int tapFlash_ = 0, flickShow_ = 0, holdFrames_ = 0;
    float flickDx_ = 0, flickDy_ = 0;
    bool debugOn_ = false;
};

}  // namespace tamago
