// A small moving, animated actor of the library's self-drawn scenes: a position that glides toward a
// goal, an action number with a step timer, priorities that decide which request may replace the
// running action, and a few images. QabLib_Animation adds the sprite animation itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tamago {

class QabLib_Image;

class QabLib_Object {
  public:
    QabLib_Object() = default;
    virtual ~QabLib_Object() = default;

    virtual void fastInit2();
    virtual void setImageNumber(int32_t maxImageNumber);
    virtual void release();
    virtual void init();
    virtual void SetImage(std::shared_ptr<QabLib_Image> _img, int32_t inum);
    virtual void freeImage();
    virtual std::shared_ptr<QabLib_Image> getImage(int32_t inum) const;
    // Makes `setA` the default action and plays it, repeating, at priority -1.
    virtual int32_t setAnimeLoop(int32_t setA);
    // A one-shot action: when it ends, the default action returns at priority -1.
    virtual int32_t setAnime(int32_t setA, int32_t pri);
    virtual int32_t SetAnimeTime(int32_t time);
    virtual void SetAnimeScale(float s) { animeScale = s; }
    virtual void SetAnimeAlpha(float alpha) { animeAlpha = alpha; }
    virtual void freeAnime() { animeLoop.clear(); }
    // Once per frame: glide toward the goal, then advance the action.
    virtual void proc();
    virtual void setPosition(float _x, float _y);
    virtual void move(float _x, float _y, int32_t speed);

    bool active = false;
    bool disp = false;
    int32_t kind = 0;
    float x = 0, y = 0;
    float goX = 0, goY = 0;
    int32_t moveSpeed = 0;  // units per step; <= 0 halves the remaining distance each step
    int32_t size = 0, sizeX = 0, sizeY = 0, height = 0, timer = 0;
    int32_t animeNumber = 0;
    int32_t animeTimer = 0;  // -1 right after a change
    int32_t lastDrawX = 0, lastDrawY = 0;
    bool autoLoop = false;
    int32_t master = 0, loaded = 0;
    bool deadEnd = false;  // at the end of its action the object switches itself off
    std::vector<std::shared_ptr<QabLib_Image>> image;
    std::vector<int16_t> animeLoop;  // steps of each action
    bool hide = false;
    int32_t outTimer = 0;
    int32_t defaultAnime = 0;
    int32_t nowPri = 0;
    int32_t maxImageNumber = 0;
    float animeScale = 1;
    float animeAlpha = 1;

  protected:
    // Refused (0) when `pri` is below the running priority; 0 too when `setA` already runs (no
    // restart); 1 when the action changed.
    virtual int32_t setAnime(int32_t setA, bool loop, int32_t pri);
    void animeMath();
    void moveMath();
};

}  // namespace tamago
