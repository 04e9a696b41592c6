// The adventure layer's set-up, colour table, objects and faces, and its frame step.
#include "lib/script/QabExLib_Adventure.h"

#include <stdexcept>

#include "lib/core/QabLib_Animation.h"
#include "lib/core/QabLib_Audio.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/core/QabLib_Image.h"
#include "lib/script/QabExLib_AdventureMessage.h"
#include "lib/script/QabExLib_Face.h"

namespace tamago {

// [SECTION] Set-up ----------------------------------------------------------------------------------

QabExLib_Adventure::QabExLib_Adventure() {
    // Step count, then the (x, y) origin offsets; levels 2-4 carry two pairs beyond their count.
    quakeData[0] = {0, 0, 0};
    // Level 1 moves by 1 along y only, down and up twice, and its fifth step is back at (0, 0).
    quakeData[1] = {5, 0, 1, 0, -1, 0, 1, 0, -1, 0, 0};
    for (int32_t level = 2; level <= QUAKE_LEVEL_MAX; ++level) {
        const int32_t a = level - 1, b = level;
        // For level 3, a = 2 and b = 3, so the seven counted steps are (-2, 3), (2, -3), (-3, 2),
        // (3, -2), (-3, -3), (3, 3) and (0, -3). Neighbouring steps mostly swing to opposite
        // sides, which makes the shake.
        quakeData[size_t(level)] = {7, -a, b, a, -b, -b, a, b, -a, -b, -b, b, b, 0, -b, 0, b, 0, 0};
    }
    facePos.assign(FACE_POS_MAX, {0, 0, 0});
    telopData.assign(TELOP_MAX, {0, 0});
    telopstring.assign(TELOP_MAX, {});
}

QabExLib_Adventure::~QabExLib_Adventure() = default;

void QabExLib_Adventure::fastInit2(QabLib_GSystem* system, int32_t, QabExLib_AdventureMessage* message,
                                   int32_t, std::span<int32_t> tv, std::span<int32_t> pv,
                                   std::span<int32_t> efv, std::span<QabLib_SelectList*> lists,
                                   std::span<std::unique_ptr<QabLib_Animation>> objects,
                                   std::span<std::unique_ptr<QabExLib_Face>> faces) {
    // Face positions set before this call are wiped here, so setFacePos belongs after it.
    facePos.assign(FACE_POS_MAX, {0, 0, 0});
    telopData.assign(TELOP_MAX, {0, 0});
    telopstring.assign(TELOP_MAX, {});
    flashTimer = -1;
    flashColorNum = 0;
    fadSpeed = 4;
    // A negative number keeps the talk silent: MessageProc returns before it looks at the kind.
    talkSound = -1;
    talkSoundKind = TALK_SOUND_EVERY;
    nowDisplayMode = DISP_MODE_NORMAL;
    autoNextTime = autoNextCount = 0;
    autoNext = false;
    talkMode = TALK_MODE_WINDOW;
    talkSpeed = 1;
    telopCount = telopLength = telopTimer = 0;
    telopDrawFlag = false;
    fastInit(system, 5, tv, pv, efv, lists);
    tempResDev = 0;
    isBlackOut = false;
    adMes = message;
    // The graphics come from the message window. Without a window `g` stays null, and setColor
    // then answers false.
    g = message ? message->g : nullptr;
    // A window that already points to a layer keeps that link.
    if (message && !message->gAd) message->gAd = this;
    fadTimer = -1;
    // Both are views of the owner's arrays, so those must outlive this layer and must not be moved
    // or resized while it runs.
    aObject = objects;
    exFace = faces;
}

// `length` alone fixes the size of the table: missing rows stay black, surplus rows are dropped,
// and a negative length gives an empty table, for which setColor always answers false.
void QabExLib_Adventure::setSystemColor(int32_t length, std::span<const std::array<uint8_t, 3>> rows) {
    sysColor.assign(size_t(std::max(0, length)), {0, 0, 0});
    for (size_t n = 0; n < sysColor.size() && n < rows.size(); ++n)
        sysColor[n] = {rows[n][0], rows[n][1], rows[n][2]};
}

void QabExLib_Adventure::setSystemColor(int32_t length, std::span<const std::array<int32_t, 3>> rows) {
    sysColor.assign(size_t(std::max(0, length)), {0, 0, 0});
    for (size_t n = 0; n < sysColor.size() && n < rows.size(); ++n) sysColor[n] = rows[n];
}

void QabExLib_Adventure::setSystemColor(int32_t length, std::span<const int32_t> packed) {
    sysColor.assign(size_t(std::max(0, length)), {0, 0, 0});
    // 0xFF8040 becomes {255, 128, 64}; the masks discard bits above the red byte.
    for (size_t n = 0; n < sysColor.size() && n < packed.size(); ++n)
        sysColor[n] = {(packed[n] >> 16) & 0xFF, (packed[n] >> 8) & 0xFF, packed[n] & 0xFF};
}

void QabExLib_Adventure::setSystemColorOne(int32_t num, int32_t r, int32_t gr, int32_t b) {
    if (num >= 0 && size_t(num) < sysColor.size()) sysColor[size_t(num)] = {r, gr, b};
}

bool QabExLib_Adventure::setColor(int32_t color, int32_t alpha) {
    if (!g || color < 0 || size_t(color) >= sysColor.size()) return false;
    const auto& c = sysColor[size_t(color)];
    g->setColor(c[0], c[1], c[2], alpha);
    return true;
}

void QabExLib_Adventure::setFacePos(int32_t num, int32_t x, int32_t y) {
    setFacePos(num, x, y, QabLib_Graphics::LEFT | QabLib_Graphics::TOP);
}

void QabExLib_Adventure::setFacePos(int32_t num, int32_t x, int32_t y, int32_t flag) {
    if (num >= 0 && num < FACE_POS_MAX) facePos[size_t(num)] = {x, y, flag};
}

// The sign is tested before the cast, since a negative number would turn into a huge size_t.
// Callers must expect null: loadCharacter ignores it, while faceAt turns it into a script error.
QabExLib_Face* QabExLib_Adventure::face(int32_t n) const {
    return n >= 0 && size_t(n) < exFace.size() ? exFace[size_t(n)].get() : nullptr;
}

QabLib_Animation* QabExLib_Adventure::object(int32_t n) const {
    return n >= 0 && size_t(n) < aObject.size() ? aObject[size_t(n)].get() : nullptr;
}

void QabExLib_Adventure::createObject(int32_t objectNum, const std::string& dataName, int32_t dataNumber,
                                      const std::string& imageName, int32_t imageNumber) {
    if (objectNum < 0 || size_t(objectNum) >= aObject.size()) return;
    auto obj = std::make_unique<QabLib_Animation>();
    obj->fastInit2();
    obj->setLoadData(dataName, dataNumber, imageName, imageNumber);
    // An object already in the slot is destroyed, so pointers obtained from object() for it end
    // here. Loading is left to loadObject.
    aObject[size_t(objectNum)] = std::move(obj);
}

void QabExLib_Adventure::loadObject(int32_t objectNum) {
    if (QabLib_Animation* o = object(objectNum); o && gSys) o->load(*gSys, tempResDev);
}

void QabExLib_Adventure::releaseObject(int32_t objectNum) {
    // The slot keeps its object, so it can be loaded again without a new createObject.
    if (QabLib_Animation* o = object(objectNum)) o->release();
}

void QabExLib_Adventure::loadCharacter(int32_t cnum) {
    if (QabExLib_Face* f = face(cnum); f && gSys) f->load(*gSys);
}

QabLib_Audio* QabExLib_Adventure::audio() const {
    return QabLib_Audio::Instance();
}

void QabExLib_Adventure::playSeNumber(int32_t number) {
    QabLib_Audio* a = QabLib_Audio::Instance();
    if (!a) return;
    try {
        a->PlaySE(number);
    } catch (const std::exception&) {
        // An effect the table does not hold: the line goes on silently.
    }
}

void QabExLib_Adventure::playBgmName(const std::string& name) {
    QabLib_Audio* a = QabLib_Audio::Instance();
    if (!a) return;
    try {
        a->PlayBGM(name, 0);
    } catch (const std::exception&) {
    }
}

// [SECTION] Frame step ------------------------------------------------------------------------------

void QabExLib_Adventure::mainProc() {
    mainProc(gSys && gSys->checkClick() != 0);
}

void QabExLib_Adventure::mainProc(bool messageNext) {
    // The order matters: a message that an eventer starts is processed in the same frame, and
    // FaceProc comes after MessageProc because it reads the window's talkingNow.
    PlayAllEvent();
    MoveObject();
    MessageProc(messageNext);
    ListProc();
    FaceProc();
}

int32_t QabExLib_Adventure::PlayAllEvent() {
    // No eventer runs at all while activeList is 0 or higher.
    if (activeList >= 0) return 0;
    const bool talking = adMes && adMes->isActive;
    // The mask has one bit, for the eventer that started the current message: eventer 2 gives 1 <<
    // 2 = 4. Without an active message it is 0, and the limit of 30 keeps the shift out of the
    // sign bit.
    const int32_t mask =
        talking && messagePlayEventer >= 0 && messagePlayEventer < 31 ? 1 << messagePlayEventer : 0;
    return playAll(mask);
}

void QabExLib_Adventure::MoveObject() {
    for (auto& o : aObject)
        if (o) o->proc();
}

void QabExLib_Adventure::MessageProc(bool messageNext) {
    // autoNext is a pulse of a single frame. With autoNextTime = 3 the count reaches 1 and 2, then
    // on the third frame it returns to 0 and autoNext is true; 0 switches the automatic advance
    // off.
    autoNext = false;
    if (autoNextTime > 0 && ++autoNextCount >= autoNextTime) {
        autoNextCount = 0;
        autoNext = true;
    }
    if (!adMes) return;
    adMes->messageProc(talkSpeed, messageNext, autoNext);
    if (talkSound < 0) return;
    // TALK_SOUND_FIRST sounds when a talk starts, TALK_SOUND_EVERY on each frame with talkingNow
    // set; other kinds stay silent. Both tests come after messageProc, so they see this frame's
    // state.
    if (talkSoundKind == TALK_SOUND_FIRST) {
        if (adMes->isTalkStart()) playSeNumber(talkSound);
    } else if (talkSoundKind == TALK_SOUND_EVERY && adMes->talkingNow) {
        playSeNumber(talkSound);
    }
}

void QabExLib_Adventure::FaceProc() {
    if (!gSys) return;
    for (auto& f : exFace) {
        if (!f) continue;
        // Speaker and face are matched by name alone, so faces that share the name all talk. A
        // message with an empty title moves no mouth, even if a face has an empty name.
        const bool talking = adMes && adMes->isActive && adMes->talkingNow && !adMes->title.empty() &&
                             adMes->title == f->faceName;
        f->math(*gSys, talking);
    }
}

bool QabExLib_Adventure::ms_EV_TALK(const std::string& title, const std::string& mes) {
    // PlayAllEvent builds its mask from this number, so it must be noted while playingNumber still
    // names the eventer that talks.
    messagePlayEventer = playingNumber;
    return QabLib_Event::ms_EV_TALK(title, mes);
}

}  // namespace tamago
