// Gliding, action priorities and the step timer of library actors.
#include "lib/core/QabLib_Object.h"

#include <cmath>

#include "lib/core/QabLib_Image.h"

namespace tamago {

void QabLib_Object::init() {
    active = false;
    disp = true;
    // Below the -1 that setAnimeLoop uses, so the first action at priority -2 or higher is
    // accepted. Images and action lengths are left alone.
    nowPri = -2;
    kind = 0;
    size = sizeX = sizeY = height = timer = 0;
    animeNumber = animeTimer = 0;
    lastDrawX = lastDrawY = 0;
    autoLoop = false;
    outTimer = 0;
    defaultAnime = 0;
    deadEnd = false;
    master = loaded = -1;
    moveSpeed = 10;
    x = y = goX = goY = 0;
}

void QabLib_Object::fastInit2() {
    defaultAnime = 0;
    animeScale = 1;
    animeAlpha = 1;
    init();
}

void QabLib_Object::setImageNumber(int32_t n) {
    freeImage();
    maxImageNumber = n > 0 ? n : 0;
    image.assign(size_t(maxImageNumber), nullptr);
}

void QabLib_Object::SetImage(std::shared_ptr<QabLib_Image> _img, int32_t inum) {
    if (inum >= 0 && size_t(inum) < image.size()) image[size_t(inum)] = std::move(_img);
}

std::shared_ptr<QabLib_Image> QabLib_Object::getImage(int32_t inum) const {
    return inum >= 0 && size_t(inum) < image.size() ? image[size_t(inum)] : nullptr;
}

void QabLib_Object::freeImage() {
    for (auto& img : image) {
        // This empties the shared image itself, so anyone else holding it is left with an image
        // that draws nothing. The number of slots stays the same.
        if (img) img->release();
        img.reset();
    }
}

void QabLib_Object::release() {
    freeImage();
    image.clear();
    freeAnime();
    active = disp = false;
    master = loaded = -1;
    nowPri = -2;
}

int32_t QabLib_Object::setAnime(int32_t setA, bool loop, int32_t pri) {
    // An equal priority may replace the running action; only a lower one is refused.
    if (pri < nowPri) return 0;
    autoLoop = loop;
    nowPri = pri;
    active = true;
    // Asking again for the running action updates loop and priority but lets its timer run on, so
    // calling this every frame does not restart it.
    if (setA == animeNumber) return 0;
    animeNumber = setA;
    // animeMath counts before it tests, so the next proc brings the new action to step 0.
    animeTimer = -1;
    return 1;
}

int32_t QabLib_Object::setAnime(int32_t setA, int32_t pri) {
    return setAnime(setA, false, pri);
}

int32_t QabLib_Object::setAnimeLoop(int32_t setA) {
    // The default is stored even when a higher-priority action refuses the change; animeMath
    // returns to it when that action ends.
    defaultAnime = setA;
    return setAnime(setA, true, -1);
}

int32_t QabLib_Object::SetAnimeTime(int32_t time) {
    const int32_t len =
        animeNumber >= 0 && size_t(animeNumber) < animeLoop.size() ? animeLoop[size_t(animeNumber)] : 0;
    // With length 10, time 25 becomes step 5. A zero length skips the remainder, which would
    // divide by zero.
    animeTimer = len != 0 ? time % len : time;
    return animeTimer;
}

void QabLib_Object::setPosition(float _x, float _y) {
    // The goal moves along with the position, otherwise proc would glide back to the old goal.
    x = goX = _x;
    y = goY = _y;
}

void QabLib_Object::move(float _x, float _y, int32_t speed) {
    goX = _x;
    goY = _y;
    moveSpeed = speed;
}

void QabLib_Object::proc() {
    if (!active) return;
    if (x != goX || y != goY) moveMath();
    animeMath();
}

void QabLib_Object::moveMath() {
    if (moveSpeed <= 0) {
        // A speed of zero or less halves the remaining distance each step: from 0 to 100 it goes
        // 50, 75, 87.5.
        x = (x + goX) / 2;
        y = (y + goY) / 2;
        return;
    }
    const float dx = goX - x, dy = goY - y, d = std::sqrt(dx * dx + dy * dy);
    if (d <= 0) return;
    // From (0, 0) to (30, 40) at speed 10, d is 50 and the step is (6, 8), so the goal is reached
    // in five steps.
    const float sx = dx * float(moveSpeed) / d, sy = dy * float(moveSpeed) / d;
    // Each axis stops at its goal rather than passing it.
    x = sx > 0 ? std::min(x + sx, goX) : std::max(x + sx, goX);
    y = sy > 0 ? std::min(y + sy, goY) : std::max(y + sy, goY);
}

void QabLib_Object::animeMath() {
    ++animeTimer;
    // An object without a length for its action has nothing to end; its timer just counts.
    if (animeNumber < 0 || size_t(animeNumber) >= animeLoop.size()) return;
    // A length of 10 plays steps 0 to 9; reaching 10 ends the action.
    if (animeTimer < animeLoop[size_t(animeNumber)]) return;
    if (deadEnd) {
        active = disp = false;
    } else if (animeNumber != 0 && !autoLoop) {
        // Lowered first so that setAnimeLoop, which asks with -1, passes the priority test. Action
        // 0 and looping actions restart below with their priority kept.
        nowPri = -1;
        setAnimeLoop(defaultAnime);
    } else {
        animeTimer = 0;
    }
}

}  // namespace tamago
