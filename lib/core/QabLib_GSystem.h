// The library's system object: resource packs in 30 slots, resource sprites, text and number codecs,
// data files in the persistent folder, the save transform (AES) and flag sets.
#pragma once

#include <array>
#include <cstdint>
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
struct Sprite;

class QabLib_GSystem {
  public:
    static constexpr int RESDEV_MAX = 30;
    static constexpr int TOUCH_MAX = 5;
    static constexpr int DRRECT_MAX = 256;

    static constexpr int32_t pushLeft = 0x10000;
    static constexpr int32_t pushUp = 0x20000;
    static constexpr int32_t pushRight = 0x40000;
    static constexpr int32_t pushDown = 0x80000;
    static constexpr int32_t pushStart = 0x100000;
    static constexpr int32_t pushBack = 0x1000000;
    static constexpr int32_t pushMenu = 0x2000000;

    explicit QabLib_GSystem(Engine& engine);

    // Touch counters, debug rectangles, frame rate and click timings; call once before touch input is used.
    void allInit(int fps);

    Engine& engine() const { return engine_; }
    // Why the last refused pack load, sprite or settings read failed ("" after a success).
    const std::string& lastError() const { return lastError_; }

    // --- resource slots ------------------------------------------------------------------------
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
    static int32_t Strcmp(std::string_view moji1, std::string_view moji2) { return moji1 == moji2 ? 0 : 1; }
    std::optional<QabBytes> getLoadMountBuffer(std::string_view) const { return std::nullopt; }
    int32_t loadMountData(int, std::string_view, std::string_view) { return 0; }

    // --- resource sprites ----------------------------------------------------------------------
    // A sprite of the whole picture in resource `filePath`: pivot at the centre for type 0, at the
    // lower-left corner otherwise. None (with lastError set) when the file is missing or not a picture.
    std::shared_ptr<Sprite> createResourceSprite(std::string_view filePath, int type);
    static std::shared_ptr<Sprite> createResourceSprite(Engine& engine, std::string_view filePath, int type,
                                                        std::string* error = nullptr);

    // --- big-endian codecs ---------------------------------------------------------------------
    // Reads and writes outside the buffer throw std::out_of_range.
    static int32_t ConnectRead(std::span<const uint8_t> buffer, int pos, int readByte);
    static int64_t ConnectReadL(std::span<const uint8_t> buffer, int pos, int readByte);
    static void ConnectWrite(int32_t src, std::span<uint8_t> buffer, int pos, int writeByte);
    static void ConnectWriteL(int64_t src, std::span<uint8_t> buffer, int pos, int writeByte);
    // Two-byte length then the Shift-JIS bytes; an empty text writes length 0. Answers bytes written.
    static int32_t ConnectWriteString(std::string_view str, std::span<uint8_t> buffer, int pos);
    // None for length 0.
    static std::optional<std::string> ConnectReadString(std::span<const uint8_t> buffer, int pos);

    // --- data files: <dataDir>/<fileName>.sav, always written atomically (creating the data folder) ---
    bool SaveDataFile(std::string_view fileName, std::span<const uint8_t> buffer);
    bool SaveDataFileSafe(std::string_view fileName, std::span<const uint8_t> buffer, bool flashFlag);
    // Reads up to buffer.size() bytes from the start of the file; a shorter file leaves the rest as it was.
    // When the file can't be read and doCreate is set, zero-fills the buffer and writes it as the file.
    bool LoadDataFile(std::string_view fileName, std::span<uint8_t> buffer, bool doCreate);
    bool CheckDataFile(std::string_view fileName) const;
    bool WWSaveDataFile(std::string_view, std::span<const uint8_t>, std::string_view) { return false; }
    bool WWLoadDataFile(std::string_view, std::span<uint8_t>, std::string_view) { return false; }
    int32_t reachable(const void*) const { return 0; }

    // --- save transform ------------------------------------------------------------------------
    // AES-128-CBC with zero padding, key and IV from PBKDF2-HMAC-SHA1 (1000 rounds) of the build's pass
    // phrase and salt, derived afresh on every call. Throws QabSettingsError when the settings are bad.
    QabBytes bytesToAESEncodeBytes(std::span<const uint8_t> src, bool encodeFlag);
    // The settings in use, read from the resources on first need.
    const QabSaveKeySettings& saveKeySettings();

    // --- flag sets: flag n is bit n%32 of word n/32; words outside the set throw std::out_of_range ----
    static bool checkFlag(std::span<const int32_t> h_ef, int32_t h_num);
    static bool flagOn(std::span<int32_t> h_ef, int32_t h_num);
    static bool flagOFF(std::span<int32_t> h_ef, int32_t h_num);

    // --- text utilities (UTF-8 text; lengths counted in Shift-JIS bytes) ------------------------------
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

    // --- small utilities -----------------------------------------------------------------------
    void setLibVersion(int32_t version) { libVersion = version; }
    void ReleaseResouce();
    static int64_t retuCurTimeMill();
    static std::string httpGetData(std::string_view) { return {}; }
    void SetJixtuki() {}
    void InitService(const void*) {}
    void startSetup() {}
    void unbind() {}
    int32_t returnJixtuki() const { return 1; }
    void DebugInit(bool flag);
    void DebugProc();

    // --- fields: resource slots -------------------------------------------------------------------
    std::array<std::optional<QabBytes>, RESDEV_MAX> resourceData;
    std::array<int32_t, RESDEV_MAX> resourceNumber{};
    std::array<std::vector<std::array<int32_t, 2>>, RESDEV_MAX> resourcePos;
    std::array<std::optional<std::vector<std::string>>, RESDEV_MAX> resourceName;
    std::array<int32_t, RESDEV_MAX> resourceFileSize{};

    float fps = 0;
    int32_t libVersion = 0;
    bool isGrayScale = false;
    std::array<QabBytes, 3> exBuffer;
    bool FPScheckFlag = false;

    // --- fields: touch tracking and debug rectangles --------------------------------------------
    std::array<int32_t, TOUCH_MAX> mTouch{};
    std::array<int64_t, TOUCH_MAX> ppTimer{};
    std::array<int32_t, TOUCH_MAX> ppSx{}, ppSy{}, ppEx{}, ppEy{}, ppOldX{}, ppOldY{}, ppMx{}, ppMy{};
    std::array<bool, TOUCH_MAX> ppClick{}, ppFlick{}, ppRelease{};
    std::array<bool, TOUCH_MAX> ppClicked{}, ppFlicked{}, ppReleased{};
    std::array<int32_t, TOUCH_MAX> ppClickX{}, ppClickY{};
    std::array<int32_t, TOUCH_MAX> ppNow{};
    int32_t ctPP = 0;
    int32_t ppNowNumber = 0;
    int32_t clickTime = 0;
    int32_t tapTime = 0;
    int32_t clickPremissible = 0;
    bool isEnableTouch = false;
    bool drCheck = false;
    std::vector<std::array<int32_t, 5>> drRect;
    int32_t drRectNumber = 0;
    std::array<std::array<int32_t, 3>, 4> drCol{};
    int32_t button = 0;
    int32_t pressing = 0;
    bool fPBtn = false;

  private:
    bool validSlot(int slot) const { return slot >= 0 && slot < RESDEV_MAX; }
    int32_t refuse(int slot, std::string why);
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
};

}  // namespace tamago
