// The event-script interpreter: eventers (running scripts from event files) in a small table of
// slots, each executing big-endian command streams one turn per frame, with block calls, sub-events,
// frame waits, flags, two banks of int variables, messages and selection lists built from scripts.
//
// Extension points for subclasses (the adventure layer is one):
//  - gameEvent(code) receives every command code from EV_BASE_EVENT_LENGTH (28) up, with the read
//    position just behind the code. A command of EventCommands.def gets its operands decoded by the
//    dispatch made from that table (QabLib_EventOperands.h); a code of a subclass's own reads exactly
//    its own operands with readEvent / readEventString / readBuffer. Either way it answers true to end
//    the eventer's turn. A read past the end of the code throws QabEventScriptError, which ends the
//    eventer (never read the code bytes directly).
//  - entryMessage(title, mes) receives the text of EV_TALK.
//  - Every operation the base class offers is virtual where a subclass may want to refine it; the
//    command handlers are named ms_ + the command's constant.
//
// Owner's order: construct, fastInit, optionally openEventFile / setSelectListStyle, setEventer for
// the first eventer(s), then playAll once per frame; when a selection list reports a choice,
// setJumpNumber and setSelected before the next playAll.
//
// Event file layout (all numbers big-endian):
//   uint8 N; N names, each Shift-JIS bytes + LF; N index entries (uint32 record offset, uint16 record
//   length); records. Record k starts at (first index byte) + offset - 1.
//   Record: int16 block count B; B x int16 block starts (offsets into the code); the code.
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

#include "lib/core/QabPack.h"
#include "lib/script/QabLib_EventHeader.h"

namespace tamago {

class QabLib_GSystem;
class QabLib_SelectList;
class SceneObject;

using QabEventBytes = std::vector<uint8_t>;

// A command stream, block table or operand that runs past its bytes, or an index outside the arrays
// handed to fastInit: the eventer that met it is ended.
class QabEventScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class QabLib_Event : public QabLib_EventHeader {
  public:
    static constexpr int32_t evnterMaxNumberMax = 30;
    static constexpr int32_t openEventMax = 62;
    static constexpr int32_t callStackMax = 16;
    static constexpr int32_t listStyleMax = 257;
    // A turn that runs this many commands without one that ends it stops its eventer: a script loop
    // without a wait would otherwise hang the frame.
    static constexpr int32_t defaultTurnCommandLimit = 100000;

    QabLib_Event();
    virtual ~QabLib_Event() = default;
    QabLib_Event(const QabLib_Event&) = delete;
    QabLib_Event& operator=(const QabLib_Event&) = delete;

    // Must come first. `t` must hold at least 4 entries (int variable 3 is preset to 22).
    void fastInit(QabLib_GSystem* gSys, int32_t eventMaxNumber, std::span<int32_t> t, std::span<int32_t> p,
                  std::span<int32_t> ef, std::span<QabLib_SelectList*> sList);

    // --- event files ---------------------------------------------------------------------------
    virtual int32_t openEventFile(const std::string& fileName);
    virtual int32_t openEventFile(const std::string& fileName, std::optional<QabEventBytes> buffer);
    virtual void releaseEventFile(const std::string& fileName);
    virtual void releaseEventFile(int32_t fileNumber);
    // The lowest open-file slot holding the name; when none, with doMake the file is loaded and
    // registered with use bit eventNumber.
    virtual int32_t getEventFileData(const std::string& fileName, int32_t eventNumber, bool doMake);

    // --- eventers ------------------------------------------------------------------------------
    // Starts an eventer in the lowest free slot; -1 (and no slot touched but the names) on any failure.
    virtual int32_t setEventer(const std::string& fileName, const std::string& eventerName);
    // -1 when checkFlag is not 0 and its test fails; an empty fileName means the playing eventer's file.
    int32_t startSetEventer(const std::string& fileName, const std::string& jumpEventerName,
                            int32_t checkFlag);
    // Reads one name of a name list at pos into checkEventerName; answers the position behind the LF.
    virtual int32_t getEventerName(std::span<const uint8_t> buffer, int32_t pos);
    virtual void deleteAllEventer();
    virtual void deleteEventer(int32_t evtNumber);
    virtual std::string getFileName(int32_t num);
    virtual std::string getEventerName(int32_t num);

    // --- reading the playing eventer's code ---------------------------------------------------
    // 1, 2 or 4 bytes big-endian; 1- and 2-byte reads are non-negative.
    virtual int32_t readEvent(int32_t readByte);
    virtual void readBuffer(std::span<uint8_t> dst, int32_t pos, int32_t length);
    // uint16 byte count, then Shift-JIS bytes; "-" when they do not decode.
    virtual std::string readEventString();
    // readEvent(2) sign-extended, for int16 operands.
    int32_t readEventShort();

    // --- running -------------------------------------------------------------------------------
    virtual int32_t playAll() { return playAll(0); }
    // Plays every active slot whose bit in stopFlag is clear, in ascending order; answers how many.
    virtual int32_t playAll(int32_t stopFlag);
    virtual int32_t getPlayingCount();
    // One turn; false when the slot is inactive.
    virtual bool play(int32_t evtNumber);
    virtual bool gameEvent(int32_t nowEvent) = 0;
    virtual void entryMessage(const std::string& title, const std::string& mes) = 0;

    // --- command handlers (true ends the turn) -----------------------------------------------
    // One per command of EventCommands.def, called by the dispatch made from it with the command's
    // operands decoded in stream order (numbers as int32_t, Str as a string, BlockList as block
    // numbers, Items as strings).
    virtual bool ms_EV_NULL();
    virtual bool ms_EV_TALK(const std::string& title, const std::string& mes);
    virtual bool ms_EV_FINISH();
    virtual bool ms_EV_JUMP(int32_t jump, int32_t flag);
    virtual bool ms_EV_CALL_BLOCK(int32_t block, int32_t flag);
    virtual bool ms_EV_BACK_BLOCK();
    virtual int32_t getDeep(int32_t evtNumber);
    virtual bool ms_EV_START_EVENT(const std::string& file, const std::string& eventer, int32_t flag);
    virtual bool ms_EV_CHANGE_EVENT(const std::string& file, const std::string& eventer, int32_t flag);
    virtual bool ms_EV_START_SUB_EVENT(const std::string& file, const std::string& eventer, int32_t flag);
    virtual bool ms_EV_WAIT(int32_t frames);
    virtual bool ms_EV_EF_ON(int32_t num);
    virtual bool ms_EV_EF_OFF(int32_t num);
    virtual bool ms_EV_CHECK_NUMBER(const QabEventBytes& blocks);
    virtual void setJumpNumber(int32_t number) { jumpNumber = number; }
    virtual void setSelected(int32_t actNum, bool isExSelect, int32_t number);
    virtual bool ms_EV_SET_INT(int32_t index, int32_t value);
    virtual bool ms_EV_SET_PLAYER(int32_t index, int32_t value);
    virtual bool ms_EV_CHECK_INT(int32_t index, int32_t min, int32_t max, int32_t block);
    virtual bool ms_EV_CHECK_PLAYER(int32_t index, int32_t min, int32_t max, int32_t block);
    virtual bool ms_EV_SET_PTOI(int32_t to, int32_t from);
    virtual bool ms_EV_SET_ITOP(int32_t to, int32_t from);
    virtual bool ms_EV_SET_ITOI(int32_t to, int32_t from);
    virtual bool ms_EV_SET_PTOP(int32_t to, int32_t from);
    virtual bool ms_EV_ADD_INT(int32_t index, int32_t add, int32_t min, int32_t max);
    virtual bool ms_EV_ADD_PLAYER(int32_t index, int32_t add, int32_t min, int32_t max);
    virtual void setSelectListStyle(int32_t num, int32_t kind, int32_t height, int32_t wSpace,
                                    int32_t hSpace);
    virtual bool ms_EV_SELECT(int32_t num, int32_t style, int32_t cancel, int32_t x, int32_t y, int32_t width,
                              int32_t row, int32_t column, const std::vector<std::string>& items,
                              const std::vector<std::string>& exItems);
    virtual void createSelectList(int32_t nameNumber, int32_t dataNumber);
    virtual void createCustomList(int32_t num, int32_t max, int32_t nameNum, int32_t dataNum, int32_t x,
                                  int32_t y, int32_t width, int32_t height, int32_t row, int32_t column,
                                  int32_t wSpace, int32_t hSpace, int32_t kind, bool cancel,
                                  int32_t stylenum);
    virtual bool ms_EV_ACTIVE_LIST(int32_t listNum);
    virtual bool ms_EV_DELETE_LIST(int32_t listNum);
    bool ms_EV_ON_LIST(int32_t listNum);
    bool ms_EV_OFF_LIST(int32_t listNum);
    // 0 -> true; n > 0 -> flag n set; n < 0 -> flag -n clear. A flag beyond the words tests false.
    virtual bool checkFlag_API(int32_t num);
    // True when the two strings differ.
    virtual bool Strcmp(std::string_view moji1, std::string_view moji2);

    // For subclasses: start an eventer named by the script (string name, int16 flag); ends the turn
    // when it did not start.
    bool ms_EV_CALL_EVENT();
    // For subclasses: while a sub-event runs, repeat the command (step back over its code) next turn.
    bool ms_EV_WAIT_SUB_EVENT();

    // --- fields --------------------------------------------------------------------------------
    QabLib_GSystem* gSys = nullptr;
    SceneObject* targetObj = nullptr;  // for subclasses
    std::span<int32_t> t;
    std::span<int32_t> p;
    std::span<int32_t> ef;
    std::span<QabLib_SelectList*> sList;
    int32_t eventMaxNumber = 0;
    int32_t nowActivereadPosition = 0;
    std::vector<std::string> eventerFileName;
    std::vector<std::string> eventerEventerName;
    std::vector<char> isEventActive;  // bool per slot
    std::vector<int32_t> blockNumber;
    std::vector<std::vector<int32_t>> blockAdress;
    std::vector<QabEventBytes> eventerData;
    std::vector<int32_t> readPosition;
    std::vector<std::array<int32_t, callStackMax>> backupAddressFromSubEvent;
    std::vector<int32_t> subBlockDeep;
    std::vector<int32_t> waitTimer;
    QabEventBytes jumpAdress;
    int32_t jumpNumber = 0;
    int32_t playingNumber = 0;
    int32_t nowSubEvent = -2;
    std::array<int32_t, 20> exdata{};
    std::array<std::string, 10> exmoji;
    std::array<std::string, openEventMax> openFileName;
    std::array<std::optional<QabEventBytes>, openEventMax> openFileData;
    std::array<uint32_t, openEventMax> openFileUse{};
    std::string checkEventerName;
    std::array<int32_t, 10> ex2{};
    int32_t selected = 0;
    int32_t lastListNumber = 0;
    bool isExSelect = false;
    std::array<int32_t, listStyleMax> listWSpace{}, listHSpace{}, listHeight{}, listKind{};
    int32_t listNum = 0, listStyle = 0;
    bool listCancelPermit = false;
    int32_t listX = 0, listY = 0, listWidth = 0;
    int32_t listRow = 0, listColumn = 0, listItemNumber = 0;
    int32_t activeList = -1;
    int32_t listButtonid = 0;  // for subclasses
    int32_t listDrawback = 0, listID = 0;

    // Commands one turn may run before its eventer is stopped (the fuzz targets lower it).
    int32_t turnCommandLimit = defaultTurnCommandLimit;
    // Where script errors go: one line each. Defaults to the program's standard error.
    std::function<void(const std::string&)> logSink;
    // The last script error ("" when none yet), for owners and tests.
    std::string lastScriptError;

    // --- line maps -----------------------------------------------------------------------------
    // The assembler writes beside each event file "<file>.map": which code offset of which eventer
    // came from which source line. With it, script errors name "file:line"; without it, the byte
    // offset. setEventer looks for the map of a file once; an owner that has the map in hand (one that
    // assembles scripts itself) gives it here, and a released file forgets its map.
    void setLineMap(const std::string& fileName, std::string_view mapText);
    // Where the command at `offset` of slot `slot` came from: "file:line", or "byte N" without a map.
    std::string sourceOf(int32_t slot, int32_t offset) const;

  protected:
    // Registers bytes in the first free open-file slot with the given use bit.
    int32_t openEventFile(const std::string& fileName, std::optional<QabEventBytes> buffer,
                          int32_t eventNumber);
    // Continue at entry `block` of the playing eventer's block table.
    void blockJump(int32_t block);
    int32_t& intVar(std::span<int32_t> bank, int32_t index, const char* bankName);
    QabLib_SelectList& list(int32_t num);
    // Ends the playing eventer after a script error, with one log line naming file and eventer.
    void stopWithError(int32_t slot, const std::string& why);
    // A mistake the story can play on past (an effect the table lacks, music that cannot play): the
    // same line as a script error, naming the command's source, and the eventer goes on.
    void tellWithoutStopping(const std::string& why);
    [[noreturn]] void fail(const std::string& why) const;
    bool validSlot(int32_t n) const { return n >= 0 && n < eventMaxNumber; }

  private:
    // The sub-event started last, so that the command that waits for it is passed over once it has
    // finished instead of starting it again.
    struct SubEventJoin {
        bool pending = false;
        int32_t starter = -1;
        std::string file, eventer;
    };
    SubEventJoin subEventJoin_;
    // Per eventer index of a file: (code offset, "file:line") in code order.
    using LineMap = std::vector<std::vector<std::pair<int32_t, std::string>>>;
    std::vector<std::pair<std::string, std::shared_ptr<const LineMap>>> lineMaps_;  // by file name
    std::vector<std::shared_ptr<const LineMap>> slotMap_;                           // per slot
    std::vector<int32_t> slotEventerIndex_;
    int32_t commandStart_ = 0;  // offset of the command being executed
    std::shared_ptr<const LineMap> lineMapOf(const std::string& fileName);
    bool lastNameDecoded_ = false;  // whether the last getEventerName decoded its name
    bool dispatch(int32_t code);
    bool setIntFromOperands(std::span<int32_t> bank, const char* name, int32_t index, int32_t value);
    bool checkRangeJump(std::span<int32_t> bank, const char* name, int32_t index, int32_t min, int32_t max,
                        int32_t block);
    bool copyVar(std::span<int32_t> dst, std::span<int32_t> src, const char* dstName, const char* srcName,
                 int32_t to, int32_t from);
    bool addVar(std::span<int32_t> bank, const char* name, int32_t index, int32_t add, int32_t min,
                int32_t max);
};

}  // namespace tamago
