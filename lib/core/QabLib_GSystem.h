// The library's system object: resource packs in 30 slots, resource sprites and images, touch and click
// tracking, the key pad, debug rectangles, text and number codecs, data files, the save transform and flags.
//
// Index (search for "[SECTION]"):
//   [SECTION] State            the public fields, grouped by concern (each group is a base struct, so
//                              every field is reached as `gs.mTouch`, `gs.resourceData`, ...)
//   [SECTION] Resource slots   packs of either format loaded into 30 slots, entries by number or name
//   [SECTION] Resource sprites engine sprites from a resource file's picture bytes
//   [SECTION] Images           QabLib_Image from bytes, pack entries, named textures, palette splices
//   [SECTION] Touch            five touch slots, per-frame click/flick/release facts, rectangle checks
//   [SECTION] Key pad          the back key, reported once per press
//   [SECTION] Debug rectangles every queried rectangle, drawn in colour over the frame
//   [SECTION] Codecs           big-endian integers and length-prefixed Shift-JIS strings
//   [SECTION] Data files       <dataDir>/<name>.sav, written atomically
//   [SECTION] Save transform   AES-128-CBC with keys from the build settings
//   [SECTION] Flag sets        bit sets over int32 words
//   [SECTION] Text utilities   Shift-JIS lengths, padding, repeated replacement
//   [SECTION] Small utilities  version, tick count, frame-rate monitor
//   [SECTION] Inert members    members that exist so code written against the whole library compiles
//
// Glossary of kept names and spellings (callers use these names, so they stay as they are):
//   Resouce        "resource" (getResouceDataNumber, ReleaseResouce)
//   mozi, moji     "text" arguments (addSpace(mozi, n), Strcmp(moji1, moji2))
//   valume         "value" (maxSave, minSave)
//   Premissible    "permissible" (clickPremissible: the click's allowed drift)
//   Jixtuki        a platform service hook with no counterpart here (SetJixtuki, returnJixtuki)
//   pp*            per-slot touch arrays ("press point"): ppTimer press stamp (0 = not pressed),
//                  ppSx/ppSy start, ppEx/ppEy latest, ppOldX/ppOldY the point before the latest,
//                  ppMx/ppMy summed movement, ppClick/ppFlick/ppRelease raised since the last
//                  setClicked, ppClicked/ppFlicked/ppReleased latched for this frame, ppClickX/ppClickY
//                  the click's end point, ppNow/ppNowNumber the slots found by checkStartRectMulti,
//                  ctPP the slot that satisfied the last check
//   dr*            debug rectangles (drCheck on/off, drRect rows of colour code, x, y, w, h, drCol colours)
//   mTouch         the platform touch id held by each slot, -1 when free
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lib/core/QabCrypto.h"
#include "lib/core/QabPack.h"

namespace tamago {

class Engine;
class QabLib_Graphics;
class QabLib_Image;
class Texture;
struct Sprite;

// [SECTION] State ------------------------------------------------------------------------------------

inline constexpr int kQabResdevMax = 30;
inline constexpr int kQabTouchMax = 5;
inline constexpr int kQabDrRectMax = 256;

// Resource slots: one parsed pack per slot (empty: data none, count 0).
struct QabLib_ResourceSlots {
    std::array<std::optional<QabBytes>, kQabResdevMax> resourceData;
    std::array<int32_t, kQabResdevMax> resourceNumber{};
    std::array<std::vector<std::array<int32_t, 2>>, kQabResdevMax> resourcePos;  // offset, length
    std::array<std::optional<std::vector<std::string>>, kQabResdevMax> resourceName;
    std::array<int32_t, kQabResdevMax> resourceFileSize{};  // declared data length
    // Scratch buffers; createPalPatImage composes into exBuffer[0].
    std::array<QabBytes, 3> exBuffer;
};

// Touch slots and the click timings (see the glossary for the pp* names).
struct QabLib_TouchState {
    using Slots32 = std::array<int32_t, kQabTouchMax>;
    using SlotsBool = std::array<bool, kQabTouchMax>;
    Slots32 mTouch{};
    std::array<int64_t, kQabTouchMax> ppTimer{};
    Slots32 ppSx{}, ppSy{}, ppEx{}, ppEy{}, ppOldX{}, ppOldY{}, ppMx{}, ppMy{};
    SlotsBool ppClick{}, ppFlick{}, ppRelease{};
    SlotsBool ppClicked{}, ppFlicked{}, ppReleased{};
    Slots32 ppClickX{}, ppClickY{};
    Slots32 ppNow{};
    int32_t ctPP = 0;
    int32_t ppNowNumber = 0;
    int32_t clickTime = 0;         // ms: longest press that can be a click or a flick
    int32_t tapTime = 0;           // ms: longest press that counts as a release
    int32_t clickPremissible = 0;  // a click's start and end differ by less than this on each axis
    bool isEnableTouch = false;
};

// Debug rectangles recorded by the rectangle checks while drCheck is on.
struct QabLib_DebugRects {
    bool drCheck = false;
    std::vector<std::array<int32_t, 5>> drRect;  // kQabDrRectMax rows: colour code, x, y, w, h
    int32_t drRectNumber = 0;
    std::array<std::array<int32_t, 3>, 4> drCol{};  // r, g, b by colour code
};

// Key-pad bits: pressed once since the last read, and held now.
struct QabLib_KeyPadState {
    int32_t button = 0;
    int32_t pressing = 0;
    bool fPBtn = false;  // true from the first key press on
};

class QabLib_GSystem : public QabLib_ResourceSlots,
                       public QabLib_TouchState,
                       public QabLib_DebugRects,
                       public QabLib_KeyPadState {
  public:
    static constexpr int RESDEV_MAX = kQabResdevMax;
    static constexpr int TOUCH_MAX = kQabTouchMax;
    static constexpr int DRRECT_MAX = kQabDrRectMax;

    static constexpr int32_t pushLeft = 0x10000;
    static constexpr int32_t pushUp = 0x20000;
    static constexpr int32_t pushRight = 0x40000;
    static constexpr int32_t pushDown = 0x80000;
    static constexpr int32_t pushStart = 0x100000;
    static constexpr int32_t pushBack = 0x1000000;
    static constexpr int32_t pushMenu = 0x2000000;
    static constexpr int kEscapeKey = 27;

    explicit QabLib_GSystem(Engine& engine);
    ~QabLib_GSystem();

    // Touch counters, debug rectangles, frame rate and click timings; call once before touch input is used.
    void allInit(int fps);

    Engine& engine() const { return engine_; }
    // Why the last refused pack load, sprite, image or settings read failed ("" after a success).
    const std::string& lastError() const { return lastError_; }

    float fps = 0;
    int32_t libVersion = 0;
    bool isGrayScale = false;  // stored by setGrayScale and the graphics object; nothing reads it
    bool FPScheckFlag = false;

    // [SECTION] Resource slots ---------------------------------------------------------------------
    // Bytes of the resource "bin/<fileName>"; none when missing.
    std::optional<QabBytes> getLoadResourceBuffer(std::string_view fileName) const;
    // 1 loaded; 0 when the file is missing (the slot stays as it was) or the pack is malformed
    // (the slot is left empty); -1 for a slot outside 0-29.
    int32_t loadResourceData(int resdevNumber, std::string_view fileName);
    int32_t loadResourceData2(int resdevNumber, std::string_view fileName);
    // Parse a pack of the first (numbered) or second (named) format into a slot, freeing it first.
    // 1 loaded; 0 when the bytes are malformed (lastError says why); -1 for a slot outside 0-29.
    int32_t setResourceData(int resdevNumber, std::span<const uint8_t> buffer);
    int32_t setResourceData2(int resdevNumber, std::span<const uint8_t> buffer);
    void resFree(int fileNumber);
    // Index of the first entry named `resDataName`; -1 when the slot has no names or none matches.
    int32_t getResouceDataNumber(int resdevNumber, std::string_view resDataName) const;
    // A copy of entry `dataNumber`; none for an empty slot, an unknown entry, or an entry whose stored
    // offset and length lie outside the slot's data area.
    std::optional<QabBytes> getResourceDataBuffer(int resdevNumber, int dataNumber) const;
    // Offset and length of an entry inside the slot's data area, checked against it; none otherwise.
    std::optional<std::array<int32_t, 2>> resourceEntry(int resdevNumber, int dataNumber) const;
    static int32_t Strcmp(std::string_view moji1, std::string_view moji2) { return moji1 == moji2 ? 0 : 1; }

    // [SECTION] Resource sprites -------------------------------------------------------------------
    // A sprite of the whole picture in resource `filePath`: pivot at the centre for type 0, at the
    // lower-left corner otherwise. None (with lastError set) when the file is missing or not a picture.
    std::shared_ptr<Sprite> createResourceSprite(std::string_view filePath, int type);
    static std::shared_ptr<Sprite> createResourceSprite(Engine& engine, std::string_view filePath, int type,
                                                        std::string* error = nullptr);

    // [SECTION] Images -------------------------------------------------------------------------------
    // An image decoded from `size` bytes of `buffer` at `index`; none (lastError says why) when the range
    // leaves the buffer or the bytes are not a picture. `kind` is not used.
    std::shared_ptr<QabLib_Image> createImage(std::span<const uint8_t> buffer, int index, int size);
    std::shared_ptr<QabLib_Image> createImage(std::span<const uint8_t> buffer, int index, int size, int kind);
    // createImage over entry `datanum` of slot `resnum`; none for an empty slot or unknown entry.
    std::shared_ptr<QabLib_Image> createResImage(int resnum, int datanum);
    // The picture resource "texture/<fileName>" (".png" may be left off). An image whose bg is null
    // when nothing is found; none when the resource is there but isn't a picture.
    std::shared_ptr<QabLib_Image> createResIDImage(std::string_view fileName);
    std::shared_ptr<Texture> createRes2DIDImage(std::string_view fileName);
    // Splices palette entry `palNum` of slot `palFile` into pattern entry `patNum` of slot `patFile`
    // (byte 0 of the palette is the insertion offset) in exBuffer[0] and decodes it. None, with
    // lastError set, for a missing entry, an empty palette, an offset beyond the pattern, or a
    // composed picture that doesn't decode.
    std::shared_ptr<QabLib_Image> createPalPatImage(int palFile, int palNum, int patFile, int patNum);
    // The spliced bytes alone (the same checks), for tools and tests.
    static std::optional<QabBytes> splicePalettePattern(std::span<const uint8_t> palette,
                                                        std::span<const uint8_t> pattern, std::string* error);
    void freeImage(const std::shared_ptr<QabLib_Image>& image);
    void setGrayScale(bool grayScale) { isGrayScale = grayScale; }

    // [SECTION] Touch --------------------------------------------------------------------------------
    // Events from the host (pos = slot 0-4; slots outside are ignored). Coordinates are whatever the
    // host uses; the rectangles given to the checks must be in the same space.
    void touchesBegan(int pos, int32_t id, int32_t x, int32_t y);
    void touchesMoved(int pos, int32_t x, int32_t y);
    void touchesEnded(int pos, int32_t id, int32_t x, int32_t y);
    void touchesCancelled(int pos);
    // Once per frame, before the checks: latches what was raised since the previous call.
    void setClicked();
    void ppClr();
    void clickCancel();
    void enableTouch() { isEnableTouch = true; }
    void disableTouch() { isEnableTouch = false; }
    int32_t getMTouch(int idnum) const { return validTouch(idnum) ? mTouch[size_t(idnum)] : -1; }

    // Checks answer 1 (or the count, or 2) and set ctPP to the slot found; 0 while touch is disabled.
    int32_t checkClick();
    int32_t checkTouch() const;
    int32_t checkClickRect(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t checkPushRect(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t checkPushRect(int32_t x, int32_t y, int32_t w, int32_t h, bool bigCheck);
    int32_t checkStartRect(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t checkTouchRect(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t checkTouchTapRect(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t checkStartRectMulti(int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t checkClickRectOne(int i, int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t checkPushRectOne(int j, int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t checkStartRectOne(int num, int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t checkTouchRectOne(int num, int32_t x, int32_t y, int32_t w, int32_t h);
    // 0, 1, ..., max-1, max-1, ..., 1, 0, 0, 1, ... for timer >= 0 and max > 0 (0 otherwise).
    static int32_t getReturnPos(int32_t timer, int32_t max);

    // The millisecond tick count that press stamps are taken from: retuCurTimeMill unless the host
    // sets another (the host uses the engine's clock so headless runs repeat exactly). It should
    // never answer 0, which marks a slot as not pressed.
    void setTickSource(std::function<int64_t()> source) { tickSource_ = std::move(source); }
    int64_t tickNow() const { return tickSource_ ? tickSource_() : retuCurTimeMill(); }

    // [SECTION] Key pad ------------------------------------------------------------------------------
    void keyPressed(int keyCode);
    void keyReleased(int keyCode);
    // `pressing` with `button`; the read clears `button`, so a press is reported exactly once.
    int32_t getKeyPadState();
    void flushKeyState() { button = pressing = 0; }

    // [SECTION] Debug rectangles ---------------------------------------------------------------------
    void setDebugRect(bool onoff) { drCheck = onoff; }
    // Appends a rectangle; beyond DRRECT_MAX in one frame the rest are dropped.
    void drSet(int32_t color, int32_t x, int32_t y, int32_t w, int32_t h);
    void drReset() { drRectNumber = 0; }
    // Outlines every recorded rectangle in its colour at alpha 196, then leaves alpha at 255.
    void drDraw(QabLib_Graphics& g) const;

    // [SECTION] Codecs -------------------------------------------------------------------------------
    // Reads and writes outside the buffer throw std::out_of_range.
    static int32_t ConnectRead(std::span<const uint8_t> buffer, int pos, int readByte);
    static int64_t ConnectReadL(std::span<const uint8_t> buffer, int pos, int readByte);
    static void ConnectWrite(int32_t src, std::span<uint8_t> buffer, int pos, int writeByte);
    static void ConnectWriteL(int64_t src, std::span<uint8_t> buffer, int pos, int writeByte);
    // Two-byte length then the Shift-JIS bytes; an empty text writes length 0. Answers bytes written.
    static int32_t ConnectWriteString(std::string_view str, std::span<uint8_t> buffer, int pos);
    // None for length 0.
    static std::optional<std::string> ConnectReadString(std::span<const uint8_t> buffer, int pos);

    // [SECTION] Data files: <dataDir>/<fileName>.sav, always written atomically (creating the folder) --
    bool SaveDataFile(std::string_view fileName, std::span<const uint8_t> buffer);
    bool SaveDataFileSafe(std::string_view fileName, std::span<const uint8_t> buffer, bool flashFlag);
    // Reads up to buffer.size() bytes from the start of the file; a shorter file leaves the rest as it was.
    // When the file can't be read and doCreate is set, zero-fills the buffer and writes it as the file.
    bool LoadDataFile(std::string_view fileName, std::span<uint8_t> buffer, bool doCreate);
    bool CheckDataFile(std::string_view fileName) const;
    // The whole file when it is a regular file of at most 1 MiB; otherwise none, and `why` completes
    // a message with the path and the reason ("<path>: it is a folder, not a file"), and `tooLarge`
    // whether it is a regular file past that size.
    std::optional<QabBytes> readDataFile(std::string_view fileName, std::string* why = nullptr,
                                         bool* tooLarge = nullptr) const;

    // [SECTION] Save transform -----------------------------------------------------------------------
    // AES-128-CBC with zero padding, key and IV from PBKDF2-HMAC-SHA1 (1000 rounds) of the build's pass
    // phrase and salt (derived once per pair, see qabAesTransform). Throws QabSettingsError when the
    // settings are bad.
    QabBytes bytesToAESEncodeBytes(std::span<const uint8_t> src, bool encodeFlag);
    // The settings in use, read from the resources on first need.
    const QabSaveKeySettings& saveKeySettings();

    // [SECTION] Flag sets: flag n is bit n%32 of word n/32; words outside the set throw std::out_of_range
    static bool checkFlag(std::span<const int32_t> h_ef, int32_t h_num);
    static bool flagOn(std::span<int32_t> h_ef, int32_t h_num);
    static bool flagOFF(std::span<int32_t> h_ef, int32_t h_num);

    // [SECTION] Text utilities (UTF-8 text; lengths counted in Shift-JIS bytes) ------------------------
    static std::string byteShiftJis(std::span<const uint8_t> buffer, int pos, int readCount);
    static std::string pri_byteShiftJis(std::span<const uint8_t> buf1);
    static QabBytes returnShiftJisBytes(std::string_view str);
    // Replaces the first occurrence again and again until none is left; an empty search text replaces
    // nothing. A replacement that holds the search text, or passes that keep re-forming it until the
    // text has grown by 16 MiB, would never finish: the text comes back unchanged and lastError()
    // says why (it is "" after a replacement that finished).
    std::string strSwap(std::string_view baseString, std::string_view swapString, std::string_view setString);
    static std::string addSpace(std::string_view mozi, int num);
    static std::string addSSpace(int32_t mozis, int num);
    static std::string addZero(int32_t mozis, int num);
    static std::string addSpaceList(std::string_view mozi, int32_t num);
    static std::string addSSpaceList(int32_t mozis, int32_t num);
    static int32_t maxSave(int32_t valume, int32_t max) { return valume < max ? valume : max; }
    static int32_t minSave(int32_t valume, int32_t min) { return valume > min ? valume : min; }

    // [SECTION] Small utilities ----------------------------------------------------------------------
    void setLibVersion(int32_t version) { libVersion = version; }
    void ReleaseResouce();
    static int64_t retuCurTimeMill();
    void DebugInit(bool flag);
    void DebugProc();

    // [SECTION] Inert members ------------------------------------------------------------------------
    // The library also runs on platforms with mounted storage, a second save area, a network, an
    // account service and an image list. None of these exists here; the members stay so that code
    // written against the whole library compiles and behaves as "nothing there".
    std::optional<QabBytes> getLoadMountBuffer(std::string_view) const { return std::nullopt; }
    int32_t loadMountData(int, std::string_view, std::string_view) { return 0; }
    bool WWSaveDataFile(std::string_view, std::span<const uint8_t>, std::string_view) { return false; }
    bool WWLoadDataFile(std::string_view, std::span<uint8_t>, std::string_view) { return false; }
    int32_t reachable(const void*) const { return 0; }
    static std::string httpGetData(std::string_view) { return {}; }
    void SetJixtuki() {}
    void InitService(const void*) {}
    void startSetup() {}
    void unbind() {}
    int32_t returnJixtuki() const { return 1; }
    void makeResourceImage() {}
    void remakeImage() {}
    void freeAllImage() {}
    void releaseAllImage() {}
    void initImageList() {}
    void deleteImageList() {}
    int32_t entryImageList(const std::shared_ptr<QabLib_Image>&) { return -1; }

  private:
    bool validSlot(int slot) const { return slot >= 0 && slot < RESDEV_MAX; }
    static bool validTouch(int pos) { return pos >= 0 && pos < TOUCH_MAX; }
    bool inside(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t h) const {
        return x <= px && px <= x + w && y <= py && py <= y + h;
    }
    bool pressed(int pos) const { return ppTimer[size_t(pos)] != 0; }
    bool clickedIn(int pos, int32_t x, int32_t y, int32_t w, int32_t h) const;
    bool pushedIn(int pos, int32_t x, int32_t y, int32_t w, int32_t h) const;
    // Pressed now, and the press started (startedIn) or now is (touchingIn) inside the rectangle.
    bool startedIn(int pos, int32_t x, int32_t y, int32_t w, int32_t h) const {
        return pressed(pos) && inside(ppSx[size_t(pos)], ppSy[size_t(pos)], x, y, w, h);
    }
    bool touchingIn(int pos, int32_t x, int32_t y, int32_t w, int32_t h) const {
        return pressed(pos) && inside(ppEx[size_t(pos)], ppEy[size_t(pos)], x, y, w, h);
    }
    // The check*Rect family: with touch on, marks the rectangle for the debug overlay in `color`, then
    // answers 1 and remembers the slot in ctPP for the first slot (or slot `pos`) where `hit` holds.
    using SlotTest = bool (QabLib_GSystem::*)(int, int32_t, int32_t, int32_t, int32_t) const;
    int32_t checkAnySlot(SlotTest hit, int32_t color, int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t checkOneSlot(int pos, SlotTest hit, int32_t color, int32_t x, int32_t y, int32_t w, int32_t h);
    int32_t refuse(int slot, std::string why);
    std::shared_ptr<QabLib_Image> noImage(std::string why);
    // Parses a pack of either format and puts it into the slot.
    int32_t setPack(int slot, std::span<const uint8_t> buffer,
                    std::optional<QabPackContents> (*parse)(std::span<const uint8_t>, std::string&));

    struct DebugMonitor {
        double windowStart = 0, window = 0.5;
        double rateSum = 0;
        int frames = 0;
        float averageRate = 0;
    };

    Engine& engine_;
    std::string lastError_;
    std::optional<QabSaveKeySettings> saveKeys_;
    DebugMonitor debug_;
    std::function<int64_t()> tickSource_;
};

}  // namespace tamago
