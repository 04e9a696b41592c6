// The adventure commands 500-541: operands read in stream order, then the handler. Numbers that would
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

namespace tamago {

namespace {

constexpr const char* kTelopEnd = "\xE2\x96\xA0";  // "■", the end of a telop's list

}  // namespace

bool QabExLib_Adventure::gameEvent(int32_t code) {
    switch (code) {
        case EV_QUAKE:
            return ms_EV_QUAKE();
        case EV_FAD:
            return ms_EV_FAD();
        case EV_FLASH: {
            const int32_t c1 = readEventShort(), c2 = readEventShort();
            return ms_EV_FLASH(c1, c2, readEvent(2));
        }
        case EV_VIBRATION:
            return ms_EV_VIBRATION(readEvent(2));
        case EV_PLAY_SE:
            return ms_EV_PLAY_SE(readEvent(2));
        case EV_PLAY_BGM: {
            const std::string name = readEventString();
            return ms_EV_PLAY_BGM(name, readEvent(2));
        }
        case EV_STOP_BGM:
            return ms_EV_STOP_BGM();
        case EV_CHANGE_VOLUME:
            return ms_EV_CHANGE_VOLUME();
        case EV_DISP_MODE:
            return ms_EV_DISP_MODE(readEvent(2));
        case EV_TALK_SOUND: {
            const int32_t kind = readEventShort();
            return ms_EV_TALK_SOUND(kind, readEventShort());
        }
        case EV_TALK_MODE:
            return ms_EV_TALK_MODE(readEvent(1));
        case EV_TALK_SPEED:
            return ms_EV_TALK_SPEED();
        case EV_TALK_ROW:
            return ms_EV_TALK_ROW();
        case EV_TALK_POS:
            return ms_EV_TALK_POS();
        case EV_TALK_LINE_SPACE:
            return ms_EV_TALK_LINE_SPACE();
        case EV_TALK_LINE_WIDTH:
            return ms_EV_TALK_LINE_WIDTH();
        case EV_TALK_AUTO:
            return ms_EV_TALK_AUTO();
        case EV_TEXT_SHADOW:
            return ms_EV_TEXT_SHADOW();
        case EV_LOAD_ANIME:
            return ms_EV_LOAD_ANIME();
        case EV_ON_ANIME: {
            const int32_t n = readEvent(2), x = readEvent(2), y = readEvent(2), anime = readEvent(2);
            return ms_EV_ON_ANIME(n, x, y, anime, readEvent(1) != 0);
        }
        case EV_OFF_ANIME:
            return ms_EV_OFF_ANIME(readEvent(2));
        case EV_DEL_ANIME:
            return ms_EV_DEL_ANIME(readEvent(2));
        case EV_SET_MALTI_TALK:
            return ms_EV_SET_MALTI_TALK();
        case EV_SET_BG: {
            const int32_t n = readEvent(1);
            return ms_EV_SET_BG(n, readEventString());
        }
        case EV_MOVE_BG:
            return ms_EV_MOVE_BG();
        case EV_SCALE_BG:
            return ms_EV_SCALE_BG();
        case EV_DISPAREA_BG:
            return ms_EV_DISPAREA_BG();
        case EV_LOAD_FACE:
            return ms_EV_LOAD_FACE();
        case EV_ON_FACE: {
            const int32_t c = readEvent(2), pos = readEvent(2), f = readEvent(2);
            readEvent(2);
            return ms_EV_ON_FACE(c, pos, f);
        }
        case EV_OFF_FACE:
            return ms_EV_OFF_FACE();
        case EV_DEL_FACE:
            return ms_EV_DEL_FACE();
        case EV_MOVE_FACE:
            return ms_EV_MOVE_FACE();
        case EV_CHANGE_FACE: {
            const int32_t c = readEvent(2), eye = readEvent(2);
            return ms_EV_CHANGE_FACE(c, eye, readEvent(2));
        }
        case EV_SCALE_FACE:
            return ms_EV_SCALE_FACE();
        case EV_ALPHA_FACE:
            return ms_EV_ALPHA_FACE();
        case EV_RENAME_FACE:
            return ms_EV_RENAME_FACE();
        case EV_FLIP_FACE:
            return ms_EV_FLIP_FACE();
        case EV_MOVE_ANIME: {
            const int32_t n = readEvent(2), x = readEvent(2), y = readEvent(2);
            return ms_EV_MOVE_ANIME(n, x, y, readEvent(2));
        }
        case EV_ACTION_ANIME: {
            const int32_t n = readEvent(2);
            return ms_EV_ACTION_ANIME(n, readEvent(2));
        }
        case EV_CHANGE_ACTION_ANIME: {
            const int32_t n = readEvent(2);
            return ms_EV_CHANGE_ACTION_ANIME(n, readEvent(2));
        }
        case EV_SET_TELOP:
            return ms_EV_SET_TELOP();
        case EV_ROLL_TELOP:
            return ms_EV_ROLL_TELOP();
        default:
            return gameOriEvent(code);
    }
}

// --- checked indexes -------------------------------------------------------------------------------

int32_t QabExLib_Adventure::layer(int32_t n) const {
    if (n < 0 || n >= BG_MAX) fail("background layer " + std::to_string(n) + " outside 0-3");
    return n;
}

QabExLib_Face& QabExLib_Adventure::faceAt(int32_t n) {
    QabExLib_Face* f = face(n);
    if (!f) fail("character " + std::to_string(n) + " has no face");
    return *f;
}

QabLib_Animation& QabExLib_Adventure::objectAt(int32_t n) {
    if (n < 0 || size_t(n) >= aObject.size())
        fail("animation object " + std::to_string(n) + " outside " + std::to_string(aObject.size()) +
             " slots");
    if (!aObject[size_t(n)]) fail("animation object " + std::to_string(n) + " is empty");
    return *aObject[size_t(n)];
}

const std::array<int32_t, 3>& QabExLib_Adventure::facePosAt(int32_t n) const {
    if (n < 0 || n >= FACE_POS_MAX) fail("face position " + std::to_string(n) + " outside 0-63");
    return facePos[size_t(n)];
}

// --- screen ----------------------------------------------------------------------------------------

bool QabExLib_Adventure::ms_EV_QUAKE() {
    const int32_t level = readEvent(2);
    if (level > QUAKE_LEVEL_MAX) fail("shake level " + std::to_string(level) + " above 4");
    quakeLevel = level;
    quakeTimer = 0;
    return false;
}

bool QabExLib_Adventure::ms_EV_FAD() {
    const int32_t type = readEvent(2);
    return ms_EV_FAD(type, readEvent(2));
}

bool QabExLib_Adventure::ms_EV_FAD(int32_t type, int32_t color) {
    fadType = type;
    fadTimer = 0;
    fadColor = color;
    return true;
}

bool QabExLib_Adventure::ms_EV_FLASH(int32_t color1, int32_t color2, int32_t time) {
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
    if (g) g->colorGrayScale(displayMode == DISP_MODE_GRAY);
    return false;
}

// --- sound -----------------------------------------------------------------------------------------

bool QabExLib_Adventure::ms_EV_PLAY_SE(int32_t senum) {
    playSeNumber(senum);
    return false;
}

bool QabExLib_Adventure::ms_EV_PLAY_BGM() {
    const std::string name = readEventString();
    return ms_EV_PLAY_BGM(name, readEvent(2));
}

bool QabExLib_Adventure::ms_EV_PLAY_BGM(const std::string& bgmName, int32_t volmaxtime) {
    QabLib_Audio* a = audio();
    if (!a || !a->NowPlayMusic(bgmName)) return false;
    try {
        if (bgmName.empty())
            a->StopBGM();
        else
            a->PlayBGMFadIn(bgmName, volmaxtime);
    } catch (const std::exception&) {
        // Music the player does not have: the story goes on without it.
    }
    return false;
}

bool QabExLib_Adventure::ms_EV_STOP_BGM() {
    const int32_t frames = readEvent(2);
    if (QabLib_Audio* a = audio()) a->StopBGMFadOut(frames);
    return false;
}

bool QabExLib_Adventure::ms_EV_CHANGE_VOLUME() {
    const int32_t volume = readEvent(2), frames = readEvent(2);
    if (QabLib_Audio* a = audio()) a->SetBGMVolumeVolume(volume, frames);
    return false;
}

// --- talk ------------------------------------------------------------------------------------------

bool QabExLib_Adventure::ms_EV_TALK_SOUND(int32_t kind, int32_t sound) {
    talkSoundKind = kind;
    talkSound = sound;
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_MODE(int32_t mode) {
    talkMode = mode;
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_SPEED() {
    talkSpeed = std::max(1, readEvent(2));
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_ROW() {
    const int32_t rows = readEvent(2);
    if (adMes) adMes->setRowMax(rows);
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_POS() {
    const int32_t x = readEvent(2), y = readEvent(2), centre = readEvent(2);
    if (adMes) adMes->setPosition(x, y, centre);
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_LINE_SPACE() {
    const int32_t pitch = readEvent(2);
    if (adMes) adMes->setLineSize(pitch);
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_LINE_WIDTH() {
    const int32_t width = readEvent(2);
    if (adMes) adMes->setLineSizeMax(width);
    return false;
}

bool QabExLib_Adventure::ms_EV_TALK_AUTO() {
    const int32_t ms = readEvent(2);
    const float fps = gSys && gSys->fps > 0 ? gSys->fps : 60.0f;
    if (ms == 0) {
        autoNextTime = 0;
    } else {
        autoNextTime = std::max(1, static_cast<int32_t>(std::trunc(float(ms) / (1000.0f / fps))));
    }
    return false;
}

bool QabExLib_Adventure::ms_EV_TEXT_SHADOW() {
    const int32_t red = readEventShort();
    if (red < 0) {
        if (adMes) adMes->setShadow(0, 0, 0);
        return false;
    }
    const int32_t green = readEventShort(), blue = readEventShort(), alpha = readEventShort();
    if (adMes)
        adMes->setShadow(static_cast<int32_t>(QabLib_Graphics::getColorOfRGBA(red, green, blue, alpha)), 1,
                         1);
    return false;
}

bool QabExLib_Adventure::ms_EV_SET_MALTI_TALK() {
    const int32_t size = readEvent(2);
    if (adMes) adMes->setBackTalk(size);
    return false;
}

// --- animation objects -----------------------------------------------------------------------------

namespace {

bool hasPicture(const QabLib_Animation& o) {
    const auto img = o.getImage();
    return img && img->bg;
}

}  // namespace

bool QabExLib_Adventure::ms_EV_LOAD_ANIME() {
    const int32_t n = readEvent(2);
    if (n < 0 || size_t(n) >= aObject.size())
        fail("animation object " + std::to_string(n) + " outside " + std::to_string(aObject.size()) +
             " slots");
    if (!aObject[size_t(n)]) aObject[size_t(n)] = std::make_unique<QabLib_Animation>();
    if (!hasPicture(*aObject[size_t(n)])) loadObject(n);
    return false;
}

bool QabExLib_Adventure::ms_EV_ON_ANIME(int32_t n, int32_t x, int32_t y, int32_t animeNum, bool deadEndFlag) {
    QabLib_Animation* o = object(n);
    if (!o) return false;
    if (!hasPicture(*o)) loadObject(n);
    o->setPosition(float(x), float(y));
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
    if (!hasPicture(o)) loadObject(n);
    o.active = o.disp = false;
    return false;
}

bool QabExLib_Adventure::ms_EV_DEL_ANIME(int32_t n) {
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
    if (bgImage[i] && nowBGName[i] != name) {
        if (gSys) gSys->freeImage(bgImage[i]);
        bgImage[i].reset();
        nowBGName[i].clear();
    }
    if (name.empty()) return false;
    if (!bgImage[i] && gSys) {
        bgImage[i] = gSys->createResIDImage(name);
        nowBGName[i] = name;
    }
    const bool drawable = bgImage[i] && bgImage[i]->bg;
    bgX[i] = bgY[i] = 0;
    bgW[i] = drawable ? bgImage[i]->bg->width() : 0;
    bgH[i] = drawable ? bgImage[i]->bg->height() : 0;
    bgVx[i] = bgVy[i] = bgVAddX[i] = bgVAddY[i] = 0;
    return false;
}

bool QabExLib_Adventure::ms_EV_MOVE_BG() {
    const auto i = size_t(layer(readEvent(1)));
    bgVx[i] = readEvent(2);
    bgVy[i] = readEvent(2);
    return false;
}

bool QabExLib_Adventure::ms_EV_SCALE_BG() {
    const auto i = size_t(layer(readEvent(1)));
    bgX[i] = readEvent(2);
    bgY[i] = readEvent(2);
    bgW[i] = readEvent(2);
    bgH[i] = readEvent(2);
    return false;
}

bool QabExLib_Adventure::ms_EV_DISPAREA_BG() {
    const auto i = size_t(layer(readEvent(1)));
    bgDx[i] = readEvent(2);
    bgDy[i] = readEvent(2);
    bgDw[i] = readEvent(2);
    bgDh[i] = readEvent(2);
    return false;
}

// --- faces -----------------------------------------------------------------------------------------

bool QabExLib_Adventure::ms_EV_LOAD_FACE() {
    QabExLib_Face& f = faceAt(readEvent(2));
    if (gSys) f.load(*gSys);
    return false;
}

bool QabExLib_Adventure::ms_EV_ON_FACE() {
    const int32_t c = readEvent(2), pos = readEvent(2), f = readEvent(2);
    readEvent(2);
    return ms_EV_ON_FACE(c, pos, f);
}

bool QabExLib_Adventure::ms_EV_ON_FACE(int32_t charnum, int32_t pos, int32_t faceNumber) {
    QabExLib_Face& f = faceAt(charnum);
    const auto& at = facePosAt(pos);
    if (gSys) f.load(*gSys);
    f.active = true;
    f.setPosition(at[0], at[1], at[2]);
    f.changeFace(faceNumber, faceNumber);
    return false;
}

bool QabExLib_Adventure::ms_EV_OFF_FACE() {
    QabExLib_Face& f = faceAt(readEvent(2));
    readEvent(2);
    f.active = false;
    return false;
}

bool QabExLib_Adventure::ms_EV_DEL_FACE() {
    QabExLib_Face& f = faceAt(readEvent(2));
    f.active = false;
    if (gSys) f.release(*gSys);
    return false;
}

bool QabExLib_Adventure::ms_EV_MOVE_FACE() {
    QabExLib_Face& f = faceAt(readEvent(2));
    const auto& at = facePosAt(readEvent(2));
    f.movePosition(at[0], at[1], at[2], readEvent(2));
    return false;
}

bool QabExLib_Adventure::ms_EV_CHANGE_FACE(int32_t charnum, int32_t eye, int32_t mouth) {
    faceAt(charnum).changeFace(eye, mouth);
    return false;
}

bool QabExLib_Adventure::ms_EV_SCALE_FACE() {
    QabExLib_Face& f = faceAt(readEvent(2));
    const int32_t percent = readEvent(2), frames = readEvent(2);
    f.scaleTimer = frames;
    f.goScale = float(percent) / 100.0f;
    if (frames <= 0) f.scale = f.goScale;
    return false;
}

bool QabExLib_Adventure::ms_EV_ALPHA_FACE() {
    QabExLib_Face& f = faceAt(readEvent(2));
    const int32_t alpha = readEvent(2), frames = readEvent(2);
    f.goAlpha = alpha;
    f.alphaTimer = frames;
    if (frames <= 0) f.alpha = alpha;
    return false;
}

bool QabExLib_Adventure::ms_EV_RENAME_FACE() {
    QabExLib_Face& f = faceAt(readEvent(2));
    f.changeFaceName(readEventString());
    return false;
}

bool QabExLib_Adventure::ms_EV_FLIP_FACE() {
    QabExLib_Face& f = faceAt(readEvent(2));
    f.changeFlip(readEvent(2));
    return false;
}

bool QabExLib_Adventure::ms_EV_OFF_FACE_ALL() {
    for (auto& f : exFace)
        if (f) f->active = false;
    return false;
}

// --- telops ----------------------------------------------------------------------------------------

bool QabExLib_Adventure::ms_EV_SET_TELOP() {
    // The list ends at "■" or after `count` strings, and never reads past the command's own bytes:
    // a list without its end mark stops there instead of running on into the next commands, and
    // lines beyond TELOP_MAX are read over but not kept.
    const int32_t count = readEvent(2);
    const auto& code = eventerData[size_t(playingNumber)];
    int32_t stored = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = readPosition[size_t(playingNumber)];
        if (static_cast<size_t>(at) + 2 > code.size()) break;
        const size_t length = (size_t(code[size_t(at)]) << 8) | code[size_t(at) + 1];
        if (static_cast<size_t>(at) + 2 + length > code.size()) break;
        const std::string line = readEventString();
        if (line == kTelopEnd) break;
        if (stored < TELOP_MAX) SetTelop(stored++, line);
    }
    InitTelop(stored);
    return false;
}

bool QabExLib_Adventure::ms_EV_ROLL_TELOP() {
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
    for (auto& slot : telopData) slot = {-1, 0};
    telopDrawFlag = true;
}

int32_t QabExLib_Adventure::Roll_Telop() {
    const bool touched = gSys && g && gSys->checkTouchRect(0, 0, g->baseWidth, g->baseHeight) != 0;
    const int32_t steps = touched ? 8 : 1;
    for (int32_t s = 0; s < steps; ++s) {
        if (telopCount < telopLength) {
            if (telopTimer <= 0) {
                for (auto& slot : telopData)
                    if (slot[0] == -1) {
                        slot = {telopCount, 19};
                        break;
                    }
                ++telopCount;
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
