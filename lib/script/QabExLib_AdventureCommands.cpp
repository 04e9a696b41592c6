// The adventure commands 500-541: operands decoded in stream order, then the handler. Numbers that would
// index outside the layer's arrays end the eventer with a script error.
#include <algorithm>
#include <cmath>

#include "engine/Render.h"
#include "lib/core/QabLib_Animation.h"
#include "lib/core/QabLib_Audio.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/core/QabLib_Image.h"
#include "lib/script/QabExLib_Adventure.h"
#include "lib/script/QabExLib_AdventureMessage.h"
#include "lib/script/QabExLib_Face.h"
#include "lib/script/QabLib_EventOperands.h"

namespace tamago {

// Made from EventCommands.def: each command's operands decoded in stream order, then its handler.
bool QabExLib_Adventure::gameEvent(int32_t code) {
    using enum QabEventOperand;
    switch (code) {
// The macro must be defined before the include: the table then expands to one case label per
// adventure command, so a new command needs an entry there and a handler here.
#define EV_ADVENTURE(code, constant, name, ...) QAB_EVENT_COMMAND_CASE(code, constant, __VA_ARGS__)
#include "lib/script/EventCommands.def"
        default:
            // Only codes without an entry in the table reach the scene, so a scene cannot replace
            // an adventure command by handling its code in gameOriEvent.
            return gameOriEvent(code);
    }
}

// --- checked indexes -------------------------------------------------------------------------------

int32_t QabExLib_Adventure::layer(int32_t n) const {
    // The callers index with the result, so they rely on fail() not coming back. The range in the
    // text is written out by hand and has to follow BG_MAX.
    if (n < 0 || n >= BG_MAX) fail("background layer " + std::to_string(n) + " outside 0-3");
    return n;
}

QabExLib_Face& QabExLib_Adventure::faceAt(int32_t n) {
    // face() answers null both for a number outside the array and for an empty slot, so one
    // message covers the two cases.
    QabExLib_Face* f = face(n);
    if (!f) fail("character " + std::to_string(n) + " has no face");
    return *f;
}

QabLib_Animation& QabExLib_Adventure::objectAt(int32_t n) {
    if (n < 0 || size_t(n) >= aObject.size())
        fail("animation object " + std::to_string(n) + " outside " + std::to_string(aObject.size()) +
             " slots");
    // Unlike object(), which answers null quietly, this ends the eventer for an empty slot as
    // well, so the reference returned is always to a real object.
    if (!aObject[size_t(n)]) fail("animation object " + std::to_string(n) + " is empty");
    return *aObject[size_t(n)];
}

const std::array<int32_t, 3>& QabExLib_Adventure::facePosAt(int32_t n) const {
    // The upper bound in the text is FACE_POS_MAX - 1 written out and must change with it.
    if (n < 0 || n >= FACE_POS_MAX) fail("face position " + std::to_string(n) + " outside 0-63");
    return facePos[size_t(n)];
}

// --- screen ----------------------------------------------------------------------------------------

bool QabExLib_Adventure::ms_EV_QUAKE(int32_t level) {
    // quakeData has rows 0 to QUAKE_LEVEL_MAX, and a higher level would index past them. Level 0
    // is the row without steps.
    if (level > QUAKE_LEVEL_MAX) fail("shake level " + std::to_string(level) + " above 4");
    quakeLevel = level;
    // A new shake starts from its first step, even when another is still running.
    quakeTimer = 0;
    return false;
}

bool QabExLib_Adventure::ms_EV_FAD(int32_t type, int32_t color) {
    fadType = type;
    // Any value other than -1 marks a fade as running; fadFinish puts the -1 back. This handler
    // and ms_EV_ROLL_TELOP are the two that answer true.
    fadTimer = 0;
    fadColor = color;
    return true;
}

bool QabExLib_Adventure::ms_EV_FLASH(int32_t color1, int32_t color2, int32_t time) {
    // The colour numbers are not checked here, because setColor refuses one outside the table
    // instead of indexing with it.
    flashColor = {color1, color2};
    flashTimer = time;
    flashColorNum = 0;
    return false;
}

bool QabExLib_Adventure::ms_EV_VIBRATION(int32_t) {
    // Meant for a device's vibration motor; nothing on the screen changes (a running shake goes on).
    return false;
}

bool QabExLib_Adventure::ms_EV_DISP_MODE(int32_t displayMode) {
    nowDisplayMode = displayMode;
    // The grey filter is switched at once, and every mode other than DISP_MODE_GRAY switches it
    // off again.
    if (g) g->colorGrayScale(displayMode == DISP_MODE_GRAY);
    return false;
}

// --- sound -----------------------------------------------------------------------------------------

bool QabExLib_Adventure::ms_EV_PLAY_SE(int32_t senum) {
    // An effect the table lacks is the writer's mistake: said with its line, the story goes on.
    QabLib_Audio* a = audio();
    if (!a) return false;
    try {
        a->PlaySE(senum);
    } catch (const std::exception& e) {
        tellWithoutStopping(e.what());
    }
    return false;
}

bool QabExLib_Adventure::ms_EV_PLAY_BGM(const std::string& bgmName, int32_t volmaxtime) {
    QabLib_Audio* a = audio();
    // NowPlayMusic has to answer true for this name before anything changes, and that includes the
    // empty name, which stops the music instead of starting a piece.
    if (!a || !a->NowPlayMusic(bgmName)) return false;
    try {
        if (bgmName.empty())
            a->StopBGM();
        else
            a->PlayBGMFadIn(bgmName, volmaxtime);
    } catch (const std::exception& e) {
        // Music the player does not have: said with its line, the story goes on without it.
        tellWithoutStopping("music \"" + bgmName + "\": " + e.what());
    }
    return false;
}

bool QabExLib_Adventure::ms_EV_STOP_BGM(int32_t frames) {
    if (QabLib_Audio* a = audio()) a->StopBGMFadOut(frames);
    return false;
}

bool QabExLib_Adventure::ms_EV_CHANGE_VOLUME(int32_t volume, int32_t frames) {
    if (QabLib_Audio* a = audio()) a->SetBGMVolumeVolume(volume, frames);
    return false;
}

// --- talk ------------------------------------------------------------------------------------------

bool QabExLib_Adventure::ms_EV_TALK_SOUND(int32_t kind, int32_t sound) {
    // Neither value is checked: MessageProc treats a negative sound, or a kind it does not know,
    // as silence.
    talkSoundKind = kind;
    talkSound = sound;
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_MODE(int32_t mode) {
    talkMode = mode;
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_SPEED(int32_t speed) {
    // Script values of 0 or less are raised to 1, so messageProc gets a positive speed from here.
    talkSpeed = std::max(1, speed);
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_ROW(int32_t rows) {
    // Window settings go straight to the message window and are not kept in this layer, so without
    // a window they are lost.
    if (adMes) adMes->setRowMax(rows);
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_POS(int32_t x, int32_t y, int32_t centre) {
    if (adMes) adMes->setPosition(x, y, centre);
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_LINE_SPACE(int32_t pitch) {
    if (adMes) adMes->setLineSize(pitch);
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_LINE_WIDTH(int32_t width) {
    if (adMes) adMes->setLineSizeMax(width);
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_AUTO(int32_t ms) {
    // Without a usable frame rate, 60 frames per second is assumed.
    const float fps = gSys && gSys->fps > 0 ? gSys->fps : 60.0f;
    if (ms == 0) {
        autoNextTime = 0;
    } else {
        // Turns milliseconds into frames, rounded down. At 60 fps a frame lasts about 16.67 ms, so
        // 120 ms gives 7.2 and becomes 7. 10 ms gives 0.6, which would become 0 and switch the
        // advance off, so the minimum is 1.
        autoNextTime = std::max(1, static_cast<int32_t>(std::trunc(float(ms) / (1000.0f / fps))));
    }
    return false;
}

bool QabExLib_Adventure::ms_EV_TEXT_SHADOW(const QabEventShadow& shadow) {
    const int32_t red = shadow.red;
    // A negative red means no shadow; the other three parts are then not looked at.
    if (red < 0) {
        if (adMes) adMes->setShadow(0, 0, 0);
        return false;
    }
    const int32_t green = shadow.green, blue = shadow.blue, alpha = shadow.alpha;
    if (adMes)
        adMes->setShadow(static_cast<int32_t>(QabLib_Graphics::getColorOfRGBA(red, green, blue, alpha)), 1,
                         1);
    return false;
}

bool QabExLib_Adventure::ms_EV_SET_MALTI_TALK(int32_t size) {
    if (adMes) adMes->setBackTalk(size);
    return false;
}

// --- animation objects -----------------------------------------------------------------------------

namespace {

// An image whose `bg` is still null counts as not loaded. The commands below use this test to load
// on first use and not again each time.
bool hasPicture(const QabLib_Animation& o) {
    const auto img = o.getImage();
    return img && img->bg;
}

}  // namespace

bool QabExLib_Adventure::ms_EV_LOAD_ANIME(int32_t n) {
    // objectAt cannot be used here, because an empty slot is allowed: the next step fills it. Only
    // a number outside the array is an error.
    if (n < 0 || size_t(n) >= aObject.size())
        fail("animation object " + std::to_string(n) + " outside " + std::to_string(aObject.size()) +
             " slots");
    if (!aObject[size_t(n)]) aObject[size_t(n)] = std::make_unique<QabLib_Animation>();
    if (!hasPicture(*aObject[size_t(n)])) loadObject(n);
    return false;
}

bool QabExLib_Adventure::ms_EV_ON_ANIME(int32_t n, int32_t x, int32_t y, int32_t animeNum, bool deadEndFlag) {
    QabLib_Animation* o = object(n);
    // An empty slot or a number outside the array is passed over here, while the other commands
    // that use objectAt end the eventer.
    if (!o) return false;
    if (!hasPicture(*o)) loadObject(n);
    o->setPosition(float(x), float(y));
    // Both branches write deadEnd, so an object shown again does not keep the flag from its
    // previous use.
    if (deadEndFlag) {
        o->setAnime(animeNum, 0);
        o->deadEnd = true;
    } else {
        o->setAnimeLoop(animeNum);
        o->deadEnd = false;
    }
    o->active = o->disp = true;
    return false;
}

bool QabExLib_Adventure::ms_EV_OFF_ANIME(int32_t n) {
    QabLib_Animation& o = objectAt(n);
    // Even switching off loads a missing picture. The flags are cleared after that, so the object
    // ends up hidden whatever the loading did.
    if (!hasPicture(o)) loadObject(n);
    o.active = o.disp = false;
    return false;
}

bool QabExLib_Adventure::ms_EV_DEL_ANIME(int32_t n) {
    // Goes through releaseObject, which ignores an empty or outside slot, so deleting twice does
    // no harm to the script.
    releaseObject(n);
    return false;
}

bool QabExLib_Adventure::ms_EV_MOVE_ANIME(int32_t n, int32_t x, int32_t y, int32_t spd) {
    objectAt(n).move(float(x), float(y), spd);
    return false;
}

bool QabExLib_Adventure::ms_EV_ACTION_ANIME(int32_t n, int32_t action) {
    objectAt(n).setAnime(action, 10);
    return false;
}

bool QabExLib_Adventure::ms_EV_CHANGE_ACTION_ANIME(int32_t n, int32_t action) {
    objectAt(n).setAnimeLoop(action);
    return false;
}

// --- backgrounds -----------------------------------------------------------------------------------

bool QabExLib_Adventure::ms_EV_SET_BG(int32_t n, const std::string& name) {
    const auto i = size_t(layer(n));
    // An empty name differs from the stored one too, so it clears the layer. The same name keeps
    // the image and only resets the placement below.
    if (bgImage[i] && nowBGName[i] != name) {
        if (gSys) gSys->freeImage(bgImage[i]);
        bgImage[i].reset();
        nowBGName[i].clear();
    }
    // The layer is already empty at this point, and nothing is left to load or measure.
    if (name.empty()) return false;
    if (!bgImage[i] && gSys) {
        bgImage[i] = gSys->createResIDImage(name);
        nowBGName[i] = name;
    }
    // An image object can exist without a picture; its layer then gets the size 0 by 0.
    const bool drawable = bgImage[i] && bgImage[i]->bg;
    bgX[i] = bgY[i] = 0;
    bgW[i] = drawable ? bgImage[i]->bg->width() : 0;
    bgH[i] = drawable ? bgImage[i]->bg->height() : 0;
    // Placement and scrolling start afresh, so ms_EV_SCALE_BG and ms_EV_MOVE_BG take effect only
    // when they come after this command. The area from ms_EV_DISPAREA_BG is kept.
    bgVx[i] = bgVy[i] = bgVAddX[i] = bgVAddY[i] = 0;
    return false;
}

bool QabExLib_Adventure::ms_EV_MOVE_BG(int32_t n, int32_t vx, int32_t vy) {
    const auto i = size_t(layer(n));
    // Only the speed changes; bgVAddX and bgVAddY keep their values until ms_EV_SET_BG clears
    // them.
    bgVx[i] = vx;
    bgVy[i] = vy;
    return false;
}

bool QabExLib_Adventure::ms_EV_SCALE_BG(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) {
    const auto i = size_t(layer(n));
    // Replaces the rectangle that ms_EV_SET_BG derived from the picture's own size.
    bgX[i] = x;
    bgY[i] = y;
    bgW[i] = w;
    bgH[i] = h;
    return false;
}

bool QabExLib_Adventure::ms_EV_DISPAREA_BG(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) {
    const auto i = size_t(layer(n));
    bgDx[i] = x;
    bgDy[i] = y;
    bgDw[i] = w;
    bgDh[i] = h;
    return false;
}

// --- faces -----------------------------------------------------------------------------------------

bool QabExLib_Adventure::ms_EV_LOAD_FACE(int32_t charnum) {
    QabExLib_Face& f = faceAt(charnum);
    if (gSys) f.load(*gSys);
    return false;
}

bool QabExLib_Adventure::ms_EV_ON_FACE(int32_t charnum, int32_t pos, int32_t faceNumber, int32_t) {
    return ms_EV_ON_FACE(charnum, pos, faceNumber);  // the fourth operand is read over
}

bool QabExLib_Adventure::ms_EV_ON_FACE(int32_t charnum, int32_t pos, int32_t faceNumber) {
    QabExLib_Face& f = faceAt(charnum);
    // Both numbers are checked before the face is touched, so a bad position leaves it as it was.
    const auto& at = facePosAt(pos);
    if (gSys) f.load(*gSys);
    f.active = true;
    f.setPosition(at[0], at[1], at[2]);
    // One number serves as both eye and mouth; ms_EV_CHANGE_FACE sets them apart.
    f.changeFace(faceNumber, faceNumber);
    return false;
}

bool QabExLib_Adventure::ms_EV_OFF_FACE(int32_t charnum, int32_t) {
    QabExLib_Face& f = faceAt(charnum);  // the second operand is read over
    f.active = false;
    return false;
}

bool QabExLib_Adventure::ms_EV_DEL_FACE(int32_t charnum) {
    QabExLib_Face& f = faceAt(charnum);
    // The face stays in its slot, hidden and released, so ms_EV_LOAD_FACE or ms_EV_ON_FACE can
    // load it again.
    f.active = false;
    if (gSys) f.release(*gSys);
    return false;
}

bool QabExLib_Adventure::ms_EV_MOVE_FACE(int32_t charnum, int32_t pos, int32_t frames) {
    QabExLib_Face& f = faceAt(charnum);
    // `pos` is a row of the face position table, not a coordinate; the row supplies x, y and the
    // anchor flag.
    const auto& at = facePosAt(pos);
    f.movePosition(at[0], at[1], at[2], frames);
    return false;
}

bool QabExLib_Adventure::ms_EV_CHANGE_FACE(int32_t charnum, int32_t eye, int32_t mouth) {
    faceAt(charnum).changeFace(eye, mouth);
    return false;
}

bool QabExLib_Adventure::ms_EV_SCALE_FACE(int32_t charnum, int32_t percent, int32_t frames) {
    QabExLib_Face& f = faceAt(charnum);
    f.scaleTimer = frames;
    // 150 percent becomes 1.5. With no frames to spread the change over, the scale is set at once;
    // ms_EV_ALPHA_FACE follows the same rule.
    f.goScale = float(percent) / 100.0f;
    if (frames <= 0) f.scale = f.goScale;
    return false;
}

bool QabExLib_Adventure::ms_EV_ALPHA_FACE(int32_t charnum, int32_t alpha, int32_t frames) {
    QabExLib_Face& f = faceAt(charnum);
    f.goAlpha = alpha;
    f.alphaTimer = frames;
    if (frames <= 0) f.alpha = alpha;
    return false;
}

bool QabExLib_Adventure::ms_EV_RENAME_FACE(int32_t charnum, const std::string& name) {
    QabExLib_Face& f = faceAt(charnum);
    f.changeFaceName(name);
    return false;
}

bool QabExLib_Adventure::ms_EV_FLIP_FACE(int32_t charnum, int32_t flip) {
    QabExLib_Face& f = faceAt(charnum);
    f.changeFlip(flip);
    return false;
}

bool QabExLib_Adventure::ms_EV_OFF_FACE_ALL() {
    for (auto& f : exFace)
        if (f) f->active = false;
    return false;
}

// --- telops ----------------------------------------------------------------------------------------

bool QabExLib_Adventure::ms_EV_SET_TELOP(const std::vector<std::string>& lines) {
    // The lines before the list's end mark (the reader stops there, or at the last whole string of
    // the code); lines beyond TELOP_MAX are read over but not kept.
    int32_t stored = 0;
    for (const std::string& line : lines) {
        if (stored < TELOP_MAX) SetTelop(stored++, line);
    }
    // Lines of an earlier, longer telop stay in telopstring, but the length given here keeps them
    // from being shown.
    InitTelop(stored);
    return false;
}

bool QabExLib_Adventure::ms_EV_ROLL_TELOP() {
    // While the telop runs, the read position goes back by 2 so that this command comes up again;
    // the script moves on once Roll_Telop answers 0.
    if (Roll_Telop() == 1) readPosition[size_t(playingNumber)] -= 2;
    return true;
}

void QabExLib_Adventure::InitTelopMes() {
    telopstring.assign(TELOP_MAX, {});
    telopData.assign(TELOP_MAX, {0, 0});
}

void QabExLib_Adventure::SetTelop(int32_t unu, const std::string& str) {
    if (unu >= 0 && unu < TELOP_MAX) telopstring[size_t(unu)] = str;
}

void QabExLib_Adventure::InitTelop(int32_t lenght) {
    telopCount = telopTimer = 0;
    telopLength = std::clamp(lenght, 0, TELOP_MAX);
    // A slot holds the number of a line, or -1 when free, and the steps it has been running.
    for (auto& slot : telopData) slot = {-1, 0};
    telopDrawFlag = true;
}

int32_t QabExLib_Adventure::Roll_Telop() {
    const bool touched = gSys && g && gSys->checkTouchRect(0, 0, g->baseWidth, g->baseHeight) != 0;
    // A touch anywhere on the base area runs the telop at eight times the speed, by repeating
    // whole steps so that no line is skipped.
    const int32_t steps = touched ? 8 : 1;
    for (int32_t s = 0; s < steps; ++s) {
        if (telopCount < telopLength) {
            if (telopTimer <= 0) {
                for (auto& slot : telopData)
                    if (slot[0] == -1) {
                        // The line starts at 19 and is counted up in this same step, so it is
                        // first seen at 20.
                        slot = {telopCount, 19};
                        break;
                    }
                ++telopCount;
                // Lines follow each other 20 steps apart. The last one sets 230, which outlasts
                // the 181 further steps it needs to pass 200 and free its slot, so the telop does
                // not end with a line still on its way.
                telopTimer = telopCount == telopLength ? 230 : 20;
            }
        } else if (telopTimer < 0) {
            telopDrawFlag = false;
            return 0;
        }
        --telopTimer;
        for (auto& slot : telopData)
            if (slot[0] >= 0 && ++slot[1] > 200) slot[0] = -1;
    }
    return 1;
}

}  // namespace tamago
