// The 28 base commands of the event interpreter: dispatch, control flow, eventer starts, waits,
// flags, the two variable banks, messages and selection lists.
#include <algorithm>

#include "lib/core/QabLib_GSystem.h"
#include "lib/script/QabLib_Event.h"
#include "lib/script/QabLib_EventOperands.h"
#include "lib/script/QabLib_SelectList.h"

namespace tamago {

// Made from EventCommands.def: each command's operands decoded in stream order, then its handler.
bool QabLib_Event::dispatch(int32_t code) {
    using enum QabEventOperand;
    // The command table is included inside the switch, so each EV_BASE row of it turns into one
    // case here; a new base command needs a row in the table and a handler, and no edit to this
    // function. The answer is the handler's own: true ends the eventer's turn, false lets the next
    // command run in the same turn.
    switch (code) {
#define EV_BASE(code, constant, name, ...) QAB_EVENT_COMMAND_CASE(code, constant, __VA_ARGS__)
#include "lib/script/EventCommands.def"
        // Codes without a row go to the subclass with their operands still unread, so gameEvent
        // has to consume them itself.
        default:
            return gameEvent(code);
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

void QabLib_Event::blockJump(int32_t block) {
    const int32_t n = playingNumber;
    // Both checks come before the read position is written, so a failed jump leaves it where it
    // was. A start equal to the code size is accepted: with 40 bytes of code, 40 passes and 41
    // fails.
    if (block < 0 || block >= blockNumber[n])
        fail("block " + std::to_string(block) + " of a table of " + std::to_string(blockNumber[n]));
    const int32_t to = blockAdress[n][block];
    if (to < 0 || to > static_cast<int32_t>(eventerData[n].size()))
        fail("block " + std::to_string(block) + " starts at " + std::to_string(to) + ", outside the code");
    readPosition[n] = to;
}

int32_t& QabLib_Event::intVar(std::span<int32_t> bank, int32_t index, const char* bankName) {
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    // The result is a reference into the bank, so callers can assign through it.
    if (index < 0 || static_cast<size_t>(index) >= bank.size())
        fail(std::string(bankName) + " variable " + std::to_string(index) + " of " +
             std::to_string(bank.size()));
    return bank[static_cast<size_t>(index)];
}

QabLib_SelectList& QabLib_Event::list(int32_t num) {
    // A null entry fails just like a number out of range, so the error text can name a number that
    // is below the table size.
    if (num < 0 || static_cast<size_t>(num) >= sList.size() || !sList[static_cast<size_t>(num)])
        fail("selection list " + std::to_string(num) + " of " + std::to_string(sList.size()));
    return *sList[static_cast<size_t>(num)];
}

// ---------------------------------------------------------------------------------------------
// Control flow
// ---------------------------------------------------------------------------------------------

bool QabLib_Event::ms_EV_NULL() {
    // Ending the turn makes this command cost one frame even though it does nothing.
    return true;
}

bool QabLib_Event::ms_EV_FINISH() {
    // The value -1 records that the sub-event has finished, as opposed to the initial -2.
    // ms_EV_START_SUB_EVENT looks for exactly this value when it decides whether to pass over a
    // repeated command.
    if (nowSubEvent == playingNumber) nowSubEvent = -1;
    deleteEventer(playingNumber);
    return true;
}

bool QabLib_Event::ms_EV_JUMP(int32_t jump, int32_t flag) {
    // Flag 0 makes the jump unconditional, and -5 jumps only while flag 5 is clear. The turn goes
    // on, so the target block starts running in the same frame.
    if (checkFlag_API(flag)) blockJump(jump);
    return false;
}

bool QabLib_Event::ms_EV_CALL_BLOCK(int32_t block, int32_t flag) {
    if (flag == 0 || checkFlag_API(flag)) {
        const int32_t n = playingNumber;
        // Depths 0 to 15 are usable: the sixteenth nested call still fits, the seventeenth fails.
        if (subBlockDeep[n] >= callStackMax)
            fail("block calls nested deeper than " + std::to_string(callStackMax));
        // The dispatch has already decoded the operands, so this position is just behind the call
        // and is where ms_EV_BACK_BLOCK resumes. It has to be saved before blockJump overwrites
        // it.
        backupAddressFromSubEvent[n][subBlockDeep[n]] = readPosition[n];
        ++subBlockDeep[n];
        blockJump(block);
    }
    return false;
}

bool QabLib_Event::ms_EV_BACK_BLOCK() {
    const int32_t n = playingNumber;
    if (subBlockDeep[n] > 0) {
        --subBlockDeep[n];
        readPosition[n] = backupAddressFromSubEvent[n][subBlockDeep[n]];
    } else {
        // With no call open, going back means restarting the eventer's code from its first byte,
        // still within the same turn.
        readPosition[n] = 0;
    }
    return false;
}

bool QabLib_Event::ms_EV_CHECK_NUMBER(const QabEventBytes& blocks) {
    const auto count = static_cast<int32_t>(blocks.size());
    jumpAdress = blocks;
    // jumpNumber is an index into this command's list, not a block number. With blocks {4, 7, 9}
    // and jumpNumber 1, execution continues at block 7. The number is not reset here, so a later
    // check uses it again unless setJumpNumber changes it.
    if (jumpNumber < 0 || jumpNumber >= count)
        fail("branch " + std::to_string(jumpNumber) + " of a list of " + std::to_string(count));
    blockJump(jumpAdress[static_cast<size_t>(jumpNumber)]);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Eventers and sub-events
// ---------------------------------------------------------------------------------------------

bool QabLib_Event::ms_EV_START_EVENT(const std::string& file, const std::string& eventer, int32_t flag) {
    // The result is dropped on purpose of control flow: whether or not the eventer started, this
    // script carries on in the same turn.
    startSetEventer(file, eventer, flag);
    return false;
}

bool QabLib_Event::ms_EV_CHANGE_EVENT(const std::string& file, const std::string& eventer, int32_t flag) {
    const int32_t me = playingNumber;
    // The successor is started while this eventer still exists, because an omitted file name is
    // resolved through the playing eventer.
    const int32_t started = startSetEventer(file, eventer, flag);
    // If this eventer was the sub-event, its successor takes over that role, so a script waiting
    // for it keeps waiting. When nothing started, the value is -1 and the wait ends.
    if (nowSubEvent == me) nowSubEvent = started;
    deleteEventer(me);
    return true;
}

bool QabLib_Event::ms_EV_START_SUB_EVENT(const std::string& file, const std::string& eventer, int32_t flag) {
    if (nowSubEvent >= 0) {
        // Going back to the command's first byte makes the whole command, operands included, be
        // decoded again next turn.
        readPosition[playingNumber] = commandStart_;  // try again next turn
        return true;
    }
    // A script waits for its sub-event by repeating the command that started it. Once the sub-event
    // has finished, that repeat (the same eventer naming the same sub-event) is passed over; any other
    // start_sub_event starts a new sub-event, so a scene can run one sub-event after another.
    if (nowSubEvent == -1 && subEventJoin_.pending && subEventJoin_.starter == playingNumber &&
        subEventJoin_.file == file && subEventJoin_.eventer == eventer) {
        // Clearing the record lets the repeat be passed over only once; the same command met again
        // later starts the sub-event anew.
        subEventJoin_ = {};
        return false;
    }
    // The starter does not pause here. For example, if slot 3 is taken, nowSubEvent becomes 3 and
    // the script runs on until a second start_sub_event holds it. A failed start gives -1 with
    // pending false, so the next identical command tries again instead of being passed over.
    nowSubEvent = startSetEventer(file, eventer, flag);
    subEventJoin_ = {nowSubEvent >= 0, playingNumber, file, eventer};
    return false;
}

bool QabLib_Event::ms_EV_WAIT(int32_t frames) {
    const int32_t n = playingNumber;
    const int32_t commandStart = commandStart_;
    int32_t& timer = waitTimer[n];
    // The timer doubles as the state: zero means the wait has not begun. With frames = 3, the
    // first turn sets 3, the next two count down to 2 and 1 and repeat the command, and the fourth
    // reaches 0 and leaves the position behind the command. The following command therefore runs
    // on the fifth turn.
    if (timer <= 0) {
        timer = frames;
        readPosition[n] = commandStart;
        return true;
    }
    --timer;
    if (timer > 0) readPosition[n] = commandStart;
    return true;
}

bool QabLib_Event::ms_EV_CALL_EVENT() {
    // The two reads are separate statements because each moves the read position and C++ does not
    // fix the order in which call arguments are evaluated.
    const std::string name = readEventString();
    const int32_t flag = readEventShort();
    return startSetEventer("", name, flag) < 0;
}

bool QabLib_Event::ms_EV_WAIT_SUB_EVENT() {
    if (nowSubEvent < 0) return false;
    // This works only while the read position is directly behind the two-byte code, so a subclass
    // must call it before reading any operand.
    readPosition[playingNumber] -= 2;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Flags and variables
// ---------------------------------------------------------------------------------------------

bool QabLib_Event::ms_EV_EF_ON(int32_t num) {
    // Flags are counted 32 to a word: two words allow 0 to 63, and 64 / 32 = 2 fails. Negative
    // numbers need their own test, since -1 / 32 is 0 in C++.
    if (num < 0 || num / 32 >= static_cast<int32_t>(ef.size()))
        fail("flag " + std::to_string(num) + " outside " + std::to_string(ef.size()) + " flag words");
    QabLib_GSystem::flagOn(ef, num);
    return false;
}

bool QabLib_Event::ms_EV_EF_OFF(int32_t num) {
    // Changing a flag outside the words is a script error, whereas testing one with checkFlag_API
    // merely answers false.
    if (num < 0 || num / 32 >= static_cast<int32_t>(ef.size()))
        fail("flag " + std::to_string(num) + " outside " + std::to_string(ef.size()) + " flag words");
    QabLib_GSystem::flagOFF(ef, num);
    return false;
}

bool QabLib_Event::setIntFromOperands(std::span<int32_t> bank, const char* name, int32_t index,
                                      int32_t value) {
    intVar(bank, index, name) = value;
    return false;
}

bool QabLib_Event::checkRangeJump(std::span<int32_t> bank, const char* name, int32_t index, int32_t min,
                                  int32_t max, int32_t block) {
    const int32_t v = intVar(bank, index, name);
    // Both ends are included: 3 to 5 jumps for 3, 4 and 5. If min is greater than max, no value
    // jumps.
    if (min <= v && v <= max) blockJump(block);
    return false;
}

bool QabLib_Event::copyVar(std::span<int32_t> dst, std::span<int32_t> src, const char* dstName,
                           const char* srcName, int32_t to, int32_t from) {
    const int32_t value = intVar(src, from, srcName);
    intVar(dst, to, dstName) = value;
    return false;
}

bool QabLib_Event::addVar(std::span<int32_t> bank, const char* name, int32_t index, int32_t add, int32_t min,
                          int32_t max) {
    int32_t& v = intVar(bank, index, name);
    // Adding as unsigned makes an overflow wrap instead of being undefined behaviour; the limits
    // are then applied to the wrapped sum.
    int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(add));
    if (sum < min) sum = min;
    // A value of 95 plus 10 with limits 0 and 99 is stored as 99. Because this test comes last,
    // max wins if min is greater than max.
    if (sum > max) sum = max;
    v = sum;
    return false;
}

bool QabLib_Event::ms_EV_SET_INT(int32_t index, int32_t value) {
    return setIntFromOperands(t, "int", index, value);
}
bool QabLib_Event::ms_EV_SET_PLAYER(int32_t index, int32_t value) {
    return setIntFromOperands(p, "player", index, value);
}
bool QabLib_Event::ms_EV_CHECK_INT(int32_t index, int32_t min, int32_t max, int32_t block) {
    return checkRangeJump(t, "int", index, min, max, block);
}
bool QabLib_Event::ms_EV_CHECK_PLAYER(int32_t index, int32_t min, int32_t max, int32_t block) {
    return checkRangeJump(p, "player", index, min, max, block);
}
bool QabLib_Event::ms_EV_SET_PTOI(int32_t to, int32_t from) {
    // The two indices belong to different banks: `to` is checked against t and `from` against p.
    return copyVar(t, p, "int", "player", to, from);
}
bool QabLib_Event::ms_EV_SET_ITOP(int32_t to, int32_t from) {
    return copyVar(p, t, "player", "int", to, from);
}
bool QabLib_Event::ms_EV_SET_ITOI(int32_t to, int32_t from) {
    return copyVar(t, t, "int", "int", to, from);
}
bool QabLib_Event::ms_EV_SET_PTOP(int32_t to, int32_t from) {
    return copyVar(p, p, "player", "player", to, from);
}
bool QabLib_Event::ms_EV_ADD_INT(int32_t index, int32_t add, int32_t min, int32_t max) {
    return addVar(t, "int", index, add, min, max);
}
bool QabLib_Event::ms_EV_ADD_PLAYER(int32_t index, int32_t add, int32_t min, int32_t max) {
    return addVar(p, "player", index, add, min, max);
}

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------

bool QabLib_Event::ms_EV_TALK(const std::string& title, const std::string& mes) {
    entryMessage(title, mes);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Selection lists
// ---------------------------------------------------------------------------------------------

void QabLib_Event::setSelected(int32_t actNum, bool exSelect, int32_t number) {
    // These fields only record the choice. Branching in ms_EV_CHECK_NUMBER uses jumpNumber, which
    // has to be set separately.
    lastListNumber = actNum;
    isExSelect = exSelect;
    selected = number;
}

void QabLib_Event::setSelectListStyle(int32_t num, int32_t kind, int32_t height, int32_t wSpace,
                                      int32_t hSpace) {
    // An unknown style number is ignored here, but createSelectList fails when asked to use one.
    if (num < 0 || num >= listStyleMax) return;
    listKind[num] = kind;
    listHeight[num] = height;
    listWSpace[num] = wSpace;
    listHSpace[num] = hSpace;
}

bool QabLib_Event::ms_EV_SELECT(int32_t num, int32_t style, int32_t cancel, int32_t x, int32_t y,
                                int32_t width, int32_t row, int32_t column,
                                const std::vector<std::string>& items,
                                const std::vector<std::string>& exItems) {
    // createSelectList takes its settings from these fields rather than from parameters, so all of
    // them must be filled in before the call.
    listNum = num;
    listStyle = style;
    listCancelPermit = cancel == 1;
    listX = x;
    listY = y;
    listWidth = width;
    listRow = row;
    listColumn = column;
    listItemNumber = static_cast<int32_t>(items.size());
    // Reset so that values left in these fields by earlier code do not carry over into a scripted
    // list.
    listID = 0;
    listDrawback = 0;
    createSelectList(1, 1);
    QabLib_SelectList& l = list(listNum);
    for (const std::string& item : items) l.entryItem(-1, item);
    const auto extra = static_cast<int32_t>(exItems.size());
    // The number of extra items is announced before the entries are filled in by index.
    l.setExItemNumber(extra);
    for (int32_t i = 0; i < extra; ++i) l.entryExItem(i, exItems[static_cast<size_t>(i)], i);
    return false;
}

void QabLib_Event::createSelectList(int32_t nameNumber, int32_t dataNumber) {
    // Checked before the list is touched, because the style number indexes the height, spacing and
    // kind tables below.
    if (listStyle < 0 || listStyle >= listStyleMax) fail("list style " + std::to_string(listStyle));
    QabLib_SelectList& l = list(listNum);
    l.setInit(listItemNumber, nameNumber, dataNumber);
    l.setStyle(listStyle);
    l.setPosition(listX, listY);
    l.setSize(listWidth, listHeight[listStyle]);
    l.setRowColumn(listRow, listColumn);
    l.setSpace(listWSpace[listStyle], listHSpace[listStyle]);
    l.setDrawStyle(listKind[listStyle]);
    l.cancelPermit = listCancelPermit;
    l.setListID(listID);
    l.setdrawBack(listDrawback);
}

void QabLib_Event::createCustomList(int32_t num, int32_t max, int32_t nameNum, int32_t dataNum, int32_t x,
                                    int32_t y, int32_t width, int32_t height, int32_t row, int32_t column,
                                    int32_t wSpace, int32_t hSpace, int32_t kind, bool cancel,
                                    int32_t stylenum) {
    // This overwrites the shared style slot, so a later ms_EV_SELECT with the same style number
    // gets these values too.
    setSelectListStyle(stylenum, kind, height, wSpace, hSpace);
    listNum = num;
    listStyle = stylenum;
    listItemNumber = max;
    listX = x;
    listY = y;
    listWidth = width;
    listRow = row;
    listColumn = column;
    listCancelPermit = cancel;
    // listID and listDrawback are not parameters here, so whatever the fields hold at this point
    // is applied.
    createSelectList(nameNum, dataNum);
}

bool QabLib_Event::ms_EV_ACTIVE_LIST(int32_t num) {
    // The lookup comes first so that a bad number fails before activeList changes.
    QabLib_SelectList& l = list(num);
    activeList = num;
    l.startProc();
    return true;
}

bool QabLib_Event::ms_EV_DELETE_LIST(int32_t num) {
    QabLib_SelectList& l = list(num);
    // The list object stays in sList and is only ended and hidden, so a later ms_EV_SELECT can set
    // it up again. activeList is cleared only if it names this list.
    l.endProc();
    l.isDisp = false;
    if (activeList == num) activeList = -1;
    return true;
}

bool QabLib_Event::ms_EV_ON_LIST(int32_t num) {
    // Only visibility changes; the list is neither started nor ended, and activeList stays as it
    // is.
    list(num).isDisp = true;
    return true;
}

bool QabLib_Event::ms_EV_OFF_LIST(int32_t num) {
    list(num).isDisp = false;
    return true;
}

}  // namespace tamago
