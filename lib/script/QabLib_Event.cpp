// The event interpreter's file table, eventer slots, code reading and the turn loop. The command
// handlers are in QabLib_EventCommands.cpp.
#include "lib/script/QabLib_Event.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "lib/core/QabLib_GSystem.h"
#include "lib/script/Utf16.h"

namespace tamago {

namespace {

constexpr std::string_view kUndecodable = "\xEF\xBF\xBD";  // what the Shift-JIS decoder puts for bad bytes

// One bad byte anywhere rejects the whole text. getEventerName then keeps the previous name, and
// readEventString returns "-".
bool decodes(const std::string& text) {
    return text.find(kUndecodable) == std::string::npos;
}

// Two-byte reads come back as 0 to 65535; this turns the upper half negative, so 65535 becomes -1.
int32_t signExtend16(int32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

}  // namespace

// Messages go to stderr unless another sink is set. An empty sink is allowed, as it is tested
// before each call.
QabLib_Event::QabLib_Event() {
    logSink = [](const std::string& line) { std::fprintf(stderr, "tamago: %s\n", line.c_str()); };
}

// Frees every slot and takes the variable, flag and list arrays as views. The arrays belong to the
// caller and must live as long as this object uses them. Files that are open and line maps already
// read are left alone.
void QabLib_Event::fastInit(QabLib_GSystem* sys, int32_t maxNumber, std::span<int32_t> tVars,
                            std::span<int32_t> pVars, std::span<int32_t> flags,
                            std::span<QabLib_SelectList*> lists) {
    gSys = sys;
    t = tVars;
    p = pVars;
    ef = flags;
    sList = lists;
    // Slot n is bit n of the stop and use masks, and bit 31 marks an explicit open.
    eventMaxNumber = std::clamp(maxNumber, 0, 31);
    const auto n = static_cast<size_t>(eventMaxNumber);
    eventerFileName.assign(n, std::string());
    eventerEventerName.assign(n, std::string());
    isEventActive.assign(n, 0);
    blockNumber.assign(n, 0);
    blockAdress.assign(n, {});
    eventerData.assign(n, {});
    readPosition.assign(n, 0);
    backupAddressFromSubEvent.assign(n, {});
    subBlockDeep.assign(n, 0);
    waitTimer.assign(n, 0);
    slotMap_.assign(n, nullptr);
    slotEventerIndex_.assign(n, 0);
    jumpNumber = 0;
    activeList = -1;
    isExSelect = false;
    checkEventerName.clear();
    nowActivereadPosition = 0;
    nowSubEvent = -2;
    subEventJoin_ = {};
    for (int s = 0; s < 256; ++s) setSelectListStyle(s, 0, 80, 10, 15);
    // Variable 3 gets its starting value only if the caller's array reaches that far.
    if (t.size() > 3) t[3] = 22;
}

// ---------------------------------------------------------------------------------------------
// Event files
// ---------------------------------------------------------------------------------------------

int32_t QabLib_Event::openEventFile(const std::string& fileName) {
    std::optional<QabEventBytes> bytes;
    // A file that cannot be loaded is still passed on and registered, only without bytes.
    if (gSys && !fileName.empty()) bytes = gSys->getLoadResourceBuffer(fileName);
    return openEventFile(fileName, std::move(bytes));
}

// An explicit open uses bit 31, which no slot has, as slots end at 30. Deleting eventers therefore
// never empties its use mask, and the file stays until releaseEventFile.
int32_t QabLib_Event::openEventFile(const std::string& fileName, std::optional<QabEventBytes> buffer) {
    return openEventFile(fileName, std::move(buffer), 31);
}

// Takes the first free entry, where an empty name means free, and returns its number, or -1 for an
// empty name or a full table. It does not look for the same name among the open files;
// getEventFileData does that.
int32_t QabLib_Event::openEventFile(const std::string& fileName, std::optional<QabEventBytes> buffer,
                                    int32_t eventNumber) {
    if (fileName.empty()) return -1;
    for (int32_t i = 0; i < openEventMax; ++i) {
        if (!openFileName[i].empty()) continue;
        openFileName[i] = fileName;
        openFileData[i] = std::move(buffer);
        openFileUse[i] = uint32_t{1} << (eventNumber & 31);
        return i;
    }
    return -1;
}

// Releases the first entry with this name and does nothing if there is none.
void QabLib_Event::releaseEventFile(const std::string& fileName) {
    for (int32_t i = 0; i < openEventMax; ++i) {
        if (!openFileName[i].empty() && !Strcmp(openFileName[i], fileName)) {
            releaseEventFile(i);
            return;
        }
    }
}

// Frees the entry but does not stop eventers started from it: setEventer copied their code, and
// each slot shares ownership of its line map.
void QabLib_Event::releaseEventFile(int32_t fileNumber) {
    if (fileNumber < 0 || fileNumber >= openEventMax) return;
    // A file loaded again may have been assembled again: its map is read afresh too.
    std::erase_if(lineMaps_, [&](const auto& m) {
        return !openFileName[fileNumber].empty() && m.first == openFileName[fileNumber];
    });
    // Cleared only after the maps were compared with it; the empty name is also what marks the
    // entry as free.
    openFileName[fileNumber].clear();
    openFileData[fileNumber].reset();
    openFileUse[fileNumber] = 0;
}

// Finds an open file by name and, with doMake, opens it if there is none. eventNumber matters only
// for a file opened here; an entry that is found is returned with its use mask unchanged.
int32_t QabLib_Event::getEventFileData(const std::string& fileName, int32_t eventNumber, bool doMake) {
    for (int32_t i = 0; i < openEventMax; ++i)
        if (!openFileName[i].empty() && !Strcmp(openFileName[i], fileName)) return i;
    if (!doMake) return -1;
    std::optional<QabEventBytes> bytes;
    if (gSys && !fileName.empty()) bytes = gSys->getLoadResourceBuffer(fileName);
    return openEventFile(fileName, std::move(bytes), eventNumber);
}

// ---------------------------------------------------------------------------------------------
// Eventers
// ---------------------------------------------------------------------------------------------

int32_t QabLib_Event::getEventerName(std::span<const uint8_t> buffer, int32_t pos) {
    // Reads one name of the list, ended by a 0x0A byte, and returns the position after that byte:
    // a name of 5 bytes at 1 ends at 6 and gives 7. Searching single bytes is enough, since 0x0A
    // cannot be the second byte of a Shift-JIS character.
    if (pos < 0 || static_cast<size_t>(pos) > buffer.size())
        throw QabEventScriptError("name list starts outside the file");
    const auto end = std::find(buffer.begin() + pos, buffer.end(), uint8_t{0x0A});
    if (end == buffer.end()) throw QabEventScriptError("name list runs past the end of the file");
    const auto length = static_cast<int32_t>(end - (buffer.begin() + pos));
    std::string name = QabLib_GSystem::byteShiftJis(buffer, pos, length);
    lastNameDecoded_ = decodes(name);
    // For a name that does not decode, checkEventerName still holds an earlier one, so callers
    // must look at lastNameDecoded_ first.
    if (lastNameDecoded_) checkEventerName = decodeCharacterReferences(name);
    return pos + length + 1;
}

// Starts an eventer in the lowest free slot and returns the slot, or -1 when none is free, the
// file is missing or its data is bad. Blocks and code are read into locals first, and the slot
// becomes active only once everything has been checked.
int32_t QabLib_Event::setEventer(const std::string& fileName, const std::string& eventerName) {
    int32_t n = 0;
    while (n < eventMaxNumber && isEventActive[n]) ++n;
    if (n >= eventMaxNumber) return -1;

    // Asked before the file is opened, so that a failed start releases only a file it opened
    // itself.
    const bool wasOpen = getEventFileData(fileName, n, false) >= 0;
    const int32_t f = getEventFileData(fileName, n, true);
    if (f < 0) return -1;
    eventerFileName[n] = fileName;
    eventerEventerName[n] = eventerName;
    // A file that is not there stays registered without bytes until it is released.
    if (!openFileData[f]) return -1;

    std::vector<int32_t> blocks;
    QabEventBytes code;
    int32_t eventerIndex = 0;
    try {
        const std::span<const uint8_t> file(*openFileData[f]);
        // The file starts with one byte for the number of eventers, then their names, then an
        // index of 6 bytes per eventer: 4 for the record's offset and 2 for its length.
        const int32_t count = QabLib_GSystem::ConnectRead(file, 0, 1);
        int32_t pos = 1;
        int32_t k = -1;
        for (int32_t i = 0; i < count; ++i) {
            pos = getEventerName(file, pos);
            // The loop goes on after a match, because only the end of the last name tells where
            // the index begins. If a name occurs twice, the later one counts.
            if (lastNameDecoded_ && !Strcmp(checkEventerName, eventerName)) k = i;
        }
        if (k < 0) throw QabEventScriptError("no eventer \"" + eventerName + "\" in the file");
        eventerIndex = k;
        const int64_t index = pos;
        const int64_t offset = QabLib_GSystem::ConnectReadL(file, static_cast<int>(index + 6 * k), 4);
        const int32_t length = QabLib_GSystem::ConnectRead(file, static_cast<int>(index + 6 * k + 4), 2);
        // Offsets count from 1 at the start of the index. With two eventers and the index at 20,
        // the index fills 20 to 31, and an offset of 13 gives 32, the first byte after it.
        const int64_t start = index + offset - 1;
        // The sum is made in 64 bits so that a huge offset cannot wrap round and pass. A record
        // needs at least the 2 bytes of its block count.
        if (start < 0 || start + length > static_cast<int64_t>(file.size()) || length < 2)
            throw QabEventScriptError("record lies outside the file");
        const auto record = file.subspan(static_cast<size_t>(start), static_cast<size_t>(length));
        const int32_t b = signExtend16(QabLib_GSystem::ConnectRead(record, 0, 2));
        // A record holds the block count, 2 bytes per block address, then the code. With length 10
        // and 3 blocks the table ends at 8, which leaves 2 bytes of code.
        if (b < 0 || 2 + 2 * b > length) throw QabEventScriptError("block table runs past its record");
        blocks.resize(static_cast<size_t>(b));
        for (int32_t i = 0; i < b; ++i)
            blocks[i] = signExtend16(QabLib_GSystem::ConnectRead(record, 2 + 2 * i, 2));
        code.assign(record.begin() + 2 + 2 * b, record.end());
    } catch (const std::exception& e) {
        lastScriptError = "event file " + fileName + ": " + e.what();
        // Nothing of a start that failed stays behind, not even the file it loaded for it.
        if (!wasOpen) releaseEventFile(f);
        return -1;
    }
    slotMap_[n] = lineMapOf(fileName);
    slotEventerIndex_[n] = eventerIndex;
    blockNumber[n] = static_cast<int32_t>(blocks.size());
    blockAdress[n] = std::move(blocks);
    eventerData[n] = std::move(code);
    readPosition[n] = 0;
    subBlockDeep[n] = 0;
    // The slot's last owner may have been deleted in the middle of a wait: the new eventer must not
    // inherit what was left of that count.
    waitTimer[n] = 0;
    isEventActive[n] = 1;
    return n;
}

// A checkFlag of 0 starts without a condition; otherwise the flag test must hold, or the result is
// -1. An empty file name stands for the file of the eventer now playing.
int32_t QabLib_Event::startSetEventer(const std::string& fileName, const std::string& jumpEventerName,
                                      int32_t checkFlag) {
    if (checkFlag != 0 && !checkFlag_API(checkFlag)) return -1;
    if (fileName.empty())
        return setEventer(validSlot(playingNumber) ? eventerFileName[playingNumber] : std::string(),
                          jumpEventerName);
    return setEventer(fileName, jumpEventerName);
}

// Also ends any wait for a sub-event. Files that were opened explicitly stay open.
void QabLib_Event::deleteAllEventer() {
    nowSubEvent = -1;
    subEventJoin_ = {};
    for (int32_t n = 0; n < eventMaxNumber; ++n) deleteEventer(n);
}

// Frees the slot and takes its bit out of the file's use mask; the file is released when no bit is
// left. The slot keeps its file and eventer names, so the file can still be looked up here and the
// names still be asked for.
void QabLib_Event::deleteEventer(int32_t evtNumber) {
    if (!validSlot(evtNumber)) return;
    isEventActive[evtNumber] = 0;
    blockNumber[evtNumber] = 0;
    blockAdress[evtNumber] = {};
    eventerData[evtNumber] = {};
    const int32_t f = getEventFileData(eventerFileName[evtNumber], evtNumber, false);
    if (f < 0) return;
    openFileUse[f] &= ~(uint32_t{1} << evtNumber);
    if (openFileUse[f] == 0) releaseEventFile(f);
}

std::string QabLib_Event::getFileName(int32_t num) {
    return validSlot(num) ? eventerFileName[num] : "";
}
std::string QabLib_Event::getEventerName(int32_t num) {
    return validSlot(num) ? eventerEventerName[num] : "";
}

// ---------------------------------------------------------------------------------------------
// Reading the playing eventer's code
// ---------------------------------------------------------------------------------------------

int32_t QabLib_Event::readEvent(int32_t readByte) {
    // Reads a big-endian number at the playing eventer's position: bytes 01 02 give 258. All
    // checks come before the position moves, and a failure throws, which play turns into stopping
    // that eventer.
    if (!validSlot(playingNumber)) fail("no eventer is playing");
    if (readByte != 1 && readByte != 2 && readByte != 4)
        fail("a read of " + std::to_string(readByte) + " bytes");
    const QabEventBytes& code = eventerData[playingNumber];
    int32_t& pos = readPosition[playingNumber];
    if (pos < 0 || static_cast<int64_t>(pos) + readByte > static_cast<int64_t>(code.size()))
        fail("the code ends at byte " + std::to_string(code.size()) + ", a read wanted " +
             std::to_string(readByte) + " at " + std::to_string(pos));
    uint32_t v = 0;
    // Gathered unsigned, since shifting into the sign bit is meant only for the final cast. One-
    // and two-byte values are never negative here; readEventShort is the signed form.
    for (int32_t i = 0; i < readByte; ++i) v = (v << 8) | code[static_cast<size_t>(pos) + i];
    pos += readByte;
    return static_cast<int32_t>(v);
}

int32_t QabLib_Event::readEventShort() {
    return signExtend16(readEvent(2));
}

// Copies raw bytes of code to dst from pos on. Both ranges are checked before anything is copied,
// so a failure leaves dst and the read position as they were.
void QabLib_Event::readBuffer(std::span<uint8_t> dst, int32_t pos, int32_t length) {
    if (!validSlot(playingNumber)) fail("no eventer is playing");
    const QabEventBytes& code = eventerData[playingNumber];
    int32_t& at = readPosition[playingNumber];
    if (length < 0 || pos < 0 || static_cast<int64_t>(pos) + length > static_cast<int64_t>(dst.size()) ||
        at < 0 || static_cast<int64_t>(at) + length > static_cast<int64_t>(code.size()))
        fail("a block of " + std::to_string(length) + " bytes at " + std::to_string(at) +
             " runs past the code");
    std::copy_n(code.begin() + at, length, dst.begin() + pos);
    at += length;
}

std::string QabLib_Event::readEventString() {
    // The two-byte length counts bytes, not characters.
    const int32_t length = readEvent(2);
    if (!validSlot(playingNumber)) fail("no eventer is playing");
    const QabEventBytes& code = eventerData[playingNumber];
    int32_t& at = readPosition[playingNumber];
    if (static_cast<int64_t>(at) + length > static_cast<int64_t>(code.size()))
        fail("a text of " + std::to_string(length) + " bytes at " + std::to_string(at) +
             " runs past the code");
    std::string text = QabLib_GSystem::byteShiftJis(code, at, length);
    // The position moves on even when the text does not decode, so the next command is still read
    // from the right place.
    at += length;
    return decodes(text) ? decodeCharacterReferences(text) : std::string("-");
}

// ---------------------------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------------------------

int32_t QabLib_Event::playAll(int32_t stopFlag) {
    // Gives each active slot one turn, from low to high, and returns how many had one. Bits of
    // stopFlag hold slots back: 5 skips slots 0 and 2.
    int32_t played = 0;
    // Re-reads the table at every step: an eventer started during the pass into a higher slot runs in
    // this pass, one started into a lower slot in the next.
    for (int32_t n = 0; n < eventMaxNumber; ++n) {
        if (!isEventActive[n] || ((static_cast<uint32_t>(stopFlag) >> n) & 1u)) continue;
        play(n);
        ++played;
    }
    return played;
}

// Counts afresh on each call and also leaves the result in nowActivereadPosition.
int32_t QabLib_Event::getPlayingCount() {
    nowActivereadPosition =
        static_cast<int32_t>(std::count(isEventActive.begin(), isEventActive.end(), char{1}));
    return nowActivereadPosition;
}

// Runs commands until dispatch returns true, which ends the turn. The result is false only if the
// slot is invalid or inactive; a turn that ended in an error still returns true.
bool QabLib_Event::play(int32_t evtNumber) {
    if (!validSlot(evtNumber) || !isEventActive[evtNumber]) return false;
    playingNumber = evtNumber;
    try {
        for (int32_t count = 0;; ++count) {
            // A script that loops without ending its turn would otherwise hang the game in this
            // call.
            if (count >= turnCommandLimit) {
                stopWithError(evtNumber, "ran " + std::to_string(turnCommandLimit) +
                                             " commands in one turn without one that ends the turn");
                return true;
            }
            // Kept because the read position moves on with the operands, while error messages
            // should name the command itself.
            commandStart_ = readPosition[evtNumber];
            const int32_t code = readEvent(2);
            if (dispatch(code)) return true;
            // A handler may have ended this eventer (or played another) and still asked to go on.
            if (!isEventActive[evtNumber]) return true;
            // A handler that played another slot left playingNumber pointing there; the next read
            // must come from this one.
            playingNumber = evtNumber;
        }
    } catch (const QabEventScriptError& e) {
        stopWithError(evtNumber, e.what());
    } catch (const std::out_of_range& e) {
        // Caught as well, so that an index out of range in a handler stops only this eventer.
        // Other exceptions pass on to the caller.
        stopWithError(evtNumber, e.what());
    }
    return true;
}

void QabLib_Event::stopWithError(int32_t slot, const std::string& why) {
    lastScriptError = "event " + eventerFileName[slot] + " / " + eventerEventerName[slot] + " (slot " +
                      std::to_string(slot) + "), " + sourceOf(slot, commandStart_) + ": " + why +
                      "; the eventer stops";
    if (logSink) logSink(lastScriptError);
    if (nowSubEvent == slot) nowSubEvent = -1;  // whoever waits for it must not wait for good
    deleteEventer(slot);
}

// The same report for a problem the script can live with: the slot keeps running. Outside a valid
// playing slot it says nothing.
void QabLib_Event::tellWithoutStopping(const std::string& why) {
    const int32_t slot = playingNumber;
    if (!validSlot(slot)) return;
    lastScriptError = "event " + eventerFileName[slot] + " / " + eventerEventerName[slot] + " (slot " +
                      std::to_string(slot) + "), " + sourceOf(slot, commandStart_) + ": " + why +
                      "; the story goes on";
    if (logSink) logSink(lastScriptError);
}

// ---------------------------------------------------------------------------------------------
// Line maps
// ---------------------------------------------------------------------------------------------

void QabLib_Event::setLineMap(const std::string& fileName, std::string_view text) {
    // "evasm line map", then "<eventer index> <code offset> <file>:<line>" a line.
    auto map = std::make_shared<LineMap>();
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack its newline.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            first = false;
            if (line != "evasm line map") return;  // not a map: keep none
            continue;
        }
        // Only the first two spaces divide the line, so a file name may contain spaces: "2 120 my
        // story.txt:14" is eventer 2, offset 120, "my story.txt:14". Lines that do not fit are
        // skipped and the rest is still read.
        const size_t s1 = line.find(' '), s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
        if (s2 == std::string_view::npos) continue;
        int32_t k = 0, offset = 0;
        const auto r1 = std::from_chars(line.data(), line.data() + s1, k);
        const auto r2 = std::from_chars(line.data() + s1 + 1, line.data() + s2, offset);
        if (r1.ec != std::errc() || r2.ec != std::errc() || k < 0 || k > 255 || offset < 0) continue;
        // Eventers without a line of their own get an empty list, which keeps the list's index
        // equal to the eventer's.
        if (map->size() <= size_t(k)) map->resize(size_t(k) + 1);
        (*map)[size_t(k)].emplace_back(offset, std::string(line.substr(s2 + 1)));
    }
    // sourceOf searches by halves and needs the offsets in rising order.
    for (auto& entries : *map) std::sort(entries.begin(), entries.end());
    // The new map replaces the old one for later starts; slots that are already running hold on to
    // theirs.
    std::erase_if(lineMaps_, [&](const auto& m) { return m.first == fileName; });
    lineMaps_.emplace_back(fileName, std::move(map));
}

// Gives the file's map, reading "<fileName>.map" the first time. A null result is remembered too,
// until the file is released or setLineMap supplies a map.
std::shared_ptr<const QabLib_Event::LineMap> QabLib_Event::lineMapOf(const std::string& fileName) {
    for (const auto& [name, map] : lineMaps_)
        if (name == fileName) return map;
    std::optional<QabEventBytes> bytes;
    if (gSys && !fileName.empty()) bytes = gSys->getLoadResourceBuffer(fileName + ".map");
    if (bytes)
        setLineMap(fileName, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // setLineMap adds an entry only if the text really is a map, so the list is searched again
    // rather than assumed to have one.
    for (const auto& [name, map] : lineMaps_)
        if (name == fileName) return map;
    lineMaps_.emplace_back(fileName, nullptr);  // none: not looked for again
    return nullptr;
}

std::string QabLib_Event::sourceOf(int32_t slot, int32_t offset) const {
    const std::string bytes = "byte " + std::to_string(offset);
    if (!validSlot(slot) || !slotMap_[slot]) return bytes;
    const auto k = size_t(slotEventerIndex_[slot]);
    if (k >= slotMap_[slot]->size()) return bytes;
    const auto& entries = (*slotMap_[slot])[k];
    // The last command that starts at or before the offset.
    auto it = std::upper_bound(entries.begin(), entries.end(), offset,
                               [](int32_t o, const auto& e) { return o < e.first; });
    // upper_bound gives the first command after the offset, and the one before it is wanted. With
    // commands at 0, 6 and 14, offset 9 finds 14 and steps back to 6.
    if (it == entries.begin()) return bytes;
    return std::prev(it)->second;
}

// Never returns, so the code after a failed check can rely on it. Within play the exception stops
// the eventer; elsewhere it reaches the caller.
void QabLib_Event::fail(const std::string& why) const {
    throw QabEventScriptError(why);
}

// As with C's strcmp, false means that the texts match, which is why callers write !Strcmp.
bool QabLib_Event::Strcmp(std::string_view moji1, std::string_view moji2) {
    return QabLib_GSystem::Strcmp(moji1, moji2) != 0;
}

// Flag 0 is always true, and a number beyond the flag array is false whatever its sign. Flags lie
// 32 to a word, so flag 70 needs word 2 and an array of at least 3.
bool QabLib_Event::checkFlag_API(int32_t num) {
    if (num == 0) return true;
    // Negated in 64 bits, because the lowest int32_t has no positive counterpart in 32.
    const int64_t flag = num > 0 ? int64_t{num} : -int64_t{num};
    if (flag / 32 >= static_cast<int64_t>(ef.size())) return false;
    return QabLib_GSystem::checkFlag(ef, num);
}

int32_t QabLib_Event::getDeep(int32_t evtNumber) {
    return validSlot(evtNumber) ? subBlockDeep[evtNumber] : 0;
}

}  // namespace tamago
