// The adventure layer: the event interpreter turned into a story-scene engine. It adds the scene
// commands 500-541 (shake, fades, flashes, sound, the message window's settings, sprite animation
// objects, four scrolling background layers, character faces and rolling credits) and runs one frame
// of a story scene in mainProc.
//
// The owner creates the message window, the selection lists, the animation and face arrays and the
// variable arrays, and hands them to fastInit2; then sets the colour table (setSystemColor), the face
// positions (setFacePos), declares animation objects (createObject) and starts an eventer. Per frame:
//   mainProc()                         eventers, animations, message, talk sound, lists, faces
//   drawBefore()                       shake offset and sepia filter on
//   bgDraw(), mainDraw(), drawTelop()  what the scene needs of them
//   drawAfter()                        filter and offset off, flash, fade, the owner's fades, black-out
// A concrete scene supplies entryMessage (normally adMes->setMessage), gameOriEvent (its own codes)
// and checkCustomFad (its own fades). Script values outside the arrays end the eventer (see
// QabLib_Event) instead of indexing outside them; colour numbers outside the table draw nothing.
//
// Index: [SECTION] Set-up, [SECTION] Frame step, [SECTION] Commands (QabExLib_AdventureCommands.cpp),
// [SECTION] Drawing and telops (QabExLib_AdventureDraw.cpp), [SECTION] Fades (QabExLib_Fade.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lib/script/QabExLib_AdventureHeader.h"
#include "lib/script/QabLib_Event.h"
#include "lib/script/QabLib_EventOperands.h"

namespace tamago {

class QabExLib_AdventureMessage;
class QabExLib_Face;
class QabLib_Animation;
class QabLib_Audio;
class QabLib_Graphics;
class QabLib_Image;

class QabExLib_Adventure : public QabLib_Event, public QabExLib_AdventureHeader {
  public:
    using QabLib_Event::EV_TALK;
    using QabLib_Event::ms_EV_TALK;

    static constexpr int32_t BG_MAX = 4;
    static constexpr int32_t FACE_POS_MAX = 64;
    static constexpr int32_t QUAKE_LEVEL_MAX = 4;
    // Where the telop's newest line first shows, and how far its shadow sits below it.
    static constexpr int32_t TELOP_BASE_Y = 520;

    QabExLib_Adventure();
    ~QabExLib_Adventure() override;

    // [SECTION] Set-up ------------------------------------------------------------------------------
    // eventMaxNumber and tempResDev are not used (5 eventer slots, resource device 0).
    void fastInit2(QabLib_GSystem* gSys, int32_t tempResDev, QabExLib_AdventureMessage* adMes,
                   int32_t eventMaxNumber, std::span<int32_t> t, std::span<int32_t> p, std::span<int32_t> ef,
                   std::span<QabLib_SelectList*> sList, std::span<std::unique_ptr<QabLib_Animation>> aObject,
                   std::span<std::unique_ptr<QabExLib_Face>> exFace);

    // Colour table: rows of 3 bytes, rows of 3 int32, or packed 0xRRGGBB.
    virtual void setSystemColor(int32_t colorDataLength, std::span<const std::array<uint8_t, 3>> rows);
    virtual void setSystemColor(int32_t colorDataLength, std::span<const std::array<int32_t, 3>> rows);
    virtual void setSystemColor(int32_t colorDataLength, std::span<const int32_t> packed);
    virtual void setSystemColorOne(int32_t num, int32_t r, int32_t gr, int32_t b);
    // Graphics colour = colour-table entry `color` with `alpha`; false (nothing set) outside the table.
    virtual bool setColor(int32_t color, int32_t alpha);
    virtual void setFadSpeed(int32_t speed) { fadSpeed = speed; }
    virtual void setFacePos(int32_t num, int32_t x, int32_t y);
    virtual void setFacePos(int32_t num, int32_t x, int32_t y, int32_t flag);
    virtual void createObject(int32_t objectNum, const std::string& dataName, int32_t dataNumber,
                              const std::string& imageName, int32_t imageNumber);
    virtual void loadObject(int32_t objectNum);
    virtual void releaseObject(int32_t objectNum);
    virtual void loadCharacter(int32_t cnum);

    // [SECTION] Frame step --------------------------------------------------------------------------
    // A tap this frame advances the message.
    virtual void mainProc();
    virtual void mainProc(bool messageNext);
    virtual void selectedList(int32_t selectNumber);
    int32_t PlayAllEvent();
    void MoveObject();
    void MessageProc(bool messageNext);
    void ListProc();
    void FaceProc();

    bool gameEvent(int32_t nowEvent) override;
    virtual bool gameOriEvent(int32_t nowEvent) = 0;
    bool ms_EV_TALK(const std::string& title, const std::string& mes) override;

    // [SECTION] Commands ----------------------------------------------------------------------------
    // One per adventure command of EventCommands.def, called with its operands decoded.
    virtual bool ms_EV_QUAKE(int32_t level);
    virtual bool ms_EV_FAD(int32_t type, int32_t color);
    virtual bool ms_EV_FLASH(int32_t color1, int32_t color2, int32_t time);
    virtual bool ms_EV_VIBRATION(int32_t fcount);
    virtual bool ms_EV_PLAY_SE(int32_t senum);
    virtual bool ms_EV_PLAY_BGM(const std::string& bgmName, int32_t volmaxtime);
    virtual bool ms_EV_STOP_BGM(int32_t frames);
    virtual bool ms_EV_CHANGE_VOLUME(int32_t volume, int32_t frames);
    virtual bool ms_EV_DISP_MODE(int32_t displayMode);
    virtual bool ms_EV_TALK_SOUND(int32_t _talkSoundKind, int32_t _talkSound);
    virtual bool ms_EV_TALK_MODE(int32_t _talkMode);
    virtual bool ms_EV_TALK_SPEED(int32_t speed);
    virtual bool ms_EV_TEXT_SHADOW(const QabEventShadow& shadow);
    virtual bool ms_EV_ON_ANIME(int32_t objectNum, int32_t x, int32_t y, int32_t animeNum, bool deadEndFlag);
    virtual bool ms_EV_MOVE_ANIME(int32_t objectNum, int32_t x, int32_t y, int32_t spd);
    virtual bool ms_EV_ACTION_ANIME(int32_t objectNum, int32_t action);
    virtual bool ms_EV_CHANGE_ACTION_ANIME(int32_t objectNum, int32_t action);
    virtual bool ms_EV_OFF_ANIME(int32_t objectNum);
    virtual bool ms_EV_LOAD_ANIME(int32_t objectNum);
    virtual bool ms_EV_DEL_ANIME(int32_t objectNum);
    virtual bool ms_EV_TALK_ROW(int32_t rows);
    virtual bool ms_EV_TALK_POS(int32_t x, int32_t y, int32_t centre);
    virtual bool ms_EV_TALK_LINE_SPACE(int32_t pitch);
    virtual bool ms_EV_TALK_LINE_WIDTH(int32_t width);
    virtual bool ms_EV_TALK_AUTO(int32_t ms);
    virtual bool ms_EV_SET_MALTI_TALK(int32_t size);
    virtual bool ms_EV_SET_BG(int32_t bgnum, const std::string& bgName);
    virtual bool ms_EV_MOVE_BG(int32_t bgnum, int32_t vx, int32_t vy);
    virtual bool ms_EV_SCALE_BG(int32_t bgnum, int32_t x, int32_t y, int32_t w, int32_t h);
    bool ms_EV_DISPAREA_BG(int32_t bgnum, int32_t x, int32_t y, int32_t w, int32_t h);
    virtual bool ms_EV_LOAD_FACE(int32_t charnum);
    virtual bool ms_EV_ON_FACE(int32_t charnum, int32_t pos, int32_t face);
    virtual bool ms_EV_ON_FACE(int32_t charnum, int32_t pos, int32_t face, int32_t unused);
    virtual bool ms_EV_OFF_FACE(int32_t charnum, int32_t unused);
    virtual bool ms_EV_DEL_FACE(int32_t charnum);
    virtual bool ms_EV_MOVE_FACE(int32_t charnum, int32_t pos, int32_t frames);
    virtual bool ms_EV_CHANGE_FACE(int32_t charnum, int32_t eye, int32_t mouth);
    virtual bool ms_EV_SCALE_FACE(int32_t charnum, int32_t percent, int32_t frames);
    virtual bool ms_EV_ALPHA_FACE(int32_t charnum, int32_t alpha, int32_t frames);
    virtual bool ms_EV_RENAME_FACE(int32_t charnum, const std::string& name);
    virtual bool ms_EV_FLIP_FACE(int32_t charnum, int32_t flip);
    virtual bool ms_EV_SET_TELOP(const std::vector<std::string>& lines);
    virtual bool ms_EV_ROLL_TELOP();
    bool ms_EV_OFF_FACE_ALL();

    // [SECTION] Drawing and telops ------------------------------------------------------------------
    virtual void drawBefore();
    virtual void bgDraw();
    virtual void mainDraw();
    virtual void drawTelop();
    virtual void drawAfter();
    void DrawObjct();
    void DrawFace();
    void DrawMessage();
    void DrawList();
    bool CheckFlasFlag() const { return FlasFadFlag; }

    virtual void InitTelopMes();
    virtual void SetTelop(int32_t unu, const std::string& str);
    virtual void InitTelop(int32_t lenght);
    // 1 while the telop runs, 0 once it has ended.
    virtual int32_t Roll_Telop();

    // [SECTION] Fades -------------------------------------------------------------------------------
    // One frame of the running fade; called by drawAfter every frame, also when none runs.
    void fadProc();

    // PlaySE by number and PlayBGM(name, 0) on the player; a number outside its effect table or a name it
    // does not know plays nothing, and without a player nothing happens.
    static void playSeNumber(int32_t number);
    static void playBgmName(const std::string& name);

    // The face of character `n`, or null outside the array or for an empty slot.
    QabExLib_Face* face(int32_t n) const;
    // The animation object in slot `n`, or null.
    QabLib_Animation* object(int32_t n) const;

    // --- fields
    std::array<std::vector<int32_t>, 5> quakeData;
    QabLib_Graphics* g = nullptr;
    QabExLib_AdventureMessage* adMes = nullptr;
    std::span<std::unique_ptr<QabLib_Animation>> aObject;
    std::span<std::unique_ptr<QabExLib_Face>> exFace;
    std::vector<std::array<int32_t, 3>> sysColor;
    int32_t quakeLevel = 0, quakeTimer = 0;
    int32_t fadType = 0, fadTimer = -1, fadColor = 0, fadSpeed = 4;
    std::array<int32_t, 2> flashColor{};
    int32_t flashTimer = -1, flashColorNum = 0;
    bool isBlackOut = false;
    int32_t talkSound = -1, talkSoundKind = 1;
    int32_t tempResDev = 0;
    int32_t autoNextTime = 0, autoNextCount = 0;
    bool autoNext = false;
    std::vector<std::array<int32_t, 3>> facePos;
    std::array<int32_t, 20> ex{};
    int32_t nowDisplayMode = 0;
    int32_t talkMode = 0;
    int32_t talkSpeed = 1;
    std::array<std::string, BG_MAX> nowBGName;
    std::array<std::shared_ptr<QabLib_Image>, BG_MAX> bgImage;
    std::array<int32_t, BG_MAX> bgX{}, bgY{}, bgW{}, bgH{};
    std::array<int32_t, BG_MAX> bgDx{}, bgDy{}, bgDw{}, bgDh{};
    std::array<int32_t, BG_MAX> bgVx{}, bgVy{};
    std::array<int32_t, BG_MAX> bgVAddX{}, bgVAddY{};
    int32_t messagePlayEventer = 0;
    std::vector<std::array<int32_t, 2>> telopData;
    std::vector<std::string> telopstring;
    int32_t telopCount = 0, telopLength = 0, telopTimer = 0;
    bool telopDrawFlag = false;
    bool FlasFadFlag = false;

  protected:
    virtual void checkCustomFad() = 0;
    // Ends a fade at once (for subclasses' own fades).
    void fadFinish() {
        fadType = FAD_NULL;
        fadTimer = -1;
    }
    // The player, or null when the scene has none (sound commands then do nothing).
    QabLib_Audio* audio() const;

  private:
    int32_t layer(int32_t n) const;    // checked background layer
    QabExLib_Face& faceAt(int32_t n);  // checked face
    QabLib_Animation& objectAt(int32_t n);
    const std::array<int32_t, 3>& facePosAt(int32_t n) const;
    void fillWithColor(int32_t color, int32_t alpha);
};

}  // namespace tamago
