// The event interpreter, driven by scripts assembled from the text form.
#include <gtest/gtest.h>

#include <functional>

#include "lib/script/Utf16.h"
#include "tests/lib/QabScriptFixture.h"

namespace tamago::test {
namespace {

using Event = QabLib_Event;

// One row of the command table: a script body, the number of turns to play it, and a check on the
// state left behind. A row stands alone, because the test builds a new fixture for every
// parameter.
struct CommandCase {
    const char* name;
    const char* body;  // of eventer "main"
    int frames;        // playAll calls
    // Reads the banks through the fixture (t, pv and ef) and the recorded calls and slot state
    // through the event. Both arrive const, so a check can't drive the script any further.
    std::function<void(const QabScriptTest&, const RecordingEvent&)> check;
};

class EventCommands : public QabScriptTest, public ::testing::WithParamInterface<CommandCase> {};

// t[20] counts the turns that reached the marker `add_int 20, 1, ...`.
constexpr const char* kMark = "    add_int 20, 1, -100, 100\n";

// A body needs a command that ends its turn, such as null, wait, talk or finish, within the turns
// it is played. Running off the end of the code stops the eventer with a log line, which the
// shared test counts as a failure.
const CommandCase kCommandCases[] = {
    {"SetAndCopyBothBanks",
     "    set_int 1, -7\n    set_player 2, 123456789\n    set_ptoi 4, 2\n    set_itop 5, 1\n"
     "    set_itoi 6, 4\n    set_ptop 7, 5\n    null\n",
     1,
     [](const QabScriptTest& f, const RecordingEvent&) {
         // The destination comes first in every copy: "set_ptoi 4, 2" takes pv[2] into t[4], and
         // "set_itop 5, 1" takes t[1] into pv[5]. The last two copies chain on those results, so
         // t[6] and pv[7] are right only if the cross-bank copies before them were.
         EXPECT_EQ(f.t[1], -7);
         EXPECT_EQ(f.pv[2], 123456789);
         EXPECT_EQ(f.t[4], 123456789);
         EXPECT_EQ(f.pv[5], -7);
         EXPECT_EQ(f.t[6], 123456789);
         EXPECT_EQ(f.pv[7], -7);
     }},
    {"AddClampsToMinAndMax",
     "    set_int 1, 5\n    add_int 1, -10, 0, 100\n    set_int 2, 5\n    add_int 2, 200, 0, 100\n"
     "    set_player 3, 5\n    add_player 3, 10, 0, 100\n    null\n",
     1,
     [](const QabScriptTest& f, const RecordingEvent&) {
         // The sum is formed first and then held to the range in the last two operands: 5 - 10 =
         // -5 becomes 0, 5 + 200 = 205 becomes 100, and 5 + 10 = 15 lies inside and stays.
         EXPECT_EQ(f.t[1], 0);
         EXPECT_EQ(f.t[2], 100);
         EXPECT_EQ(f.pv[3], 15);
     }},
    {"AddWrapsAroundThirtyTwoBits",
     "    set_int 1, 2147483647\n    add_int 1, 1, -2147483648, 2147483647\n    null\n", 1,
     [](const QabScriptTest& f, const RecordingEvent&) { EXPECT_EQ(f.t[1], INT32_MIN); }},
    {"FlagsOnAndOff", "    ef_on 5\n    ef_on 33\n    ef_on 6\n    ef_off 6\n    null\n", 1,
     [](const QabScriptTest& f, const RecordingEvent&) {
         // A flag number splits into word n / 32 and bit n % 32, so flag 33 is bit 1 of word 1.
         // Flag 6 is set and cleared again, and comparing the whole word shows that clearing it
         // left flag 5 alone.
         EXPECT_EQ(f.ef[0], 1 << 5);
         EXPECT_EQ(f.ef[1], 1 << 1);
     }},
    {"NullEndsTheTurnAndTheNextGoesOnBehindIt", "    set_int 1, 1\n    null\n    set_int 1, 2\n    null\n", 1,
     [](const QabScriptTest& f, const RecordingEvent&) { EXPECT_EQ(f.t[1], 1); }},
    {"NullTwoTurns", "    set_int 1, 1\n    null\n    set_int 1, 2\n    null\n", 2,
     [](const QabScriptTest& f, const RecordingEvent&) { EXPECT_EQ(f.t[1], 2); }},
    {"JumpWithFlagZeroAlwaysJumps", "    jump skip, 0\n    set_int 1, 1\nskip:\n    null\n", 1,
     [](const QabScriptTest& f, const RecordingEvent&) { EXPECT_EQ(f.t[1], 0); }},
    {"JumpOnAClearFlagDoesNot", "    jump skip, 5\n    set_int 1, 1\nskip:\n    null\n", 1,
     [](const QabScriptTest& f, const RecordingEvent&) { EXPECT_EQ(f.t[1], 1); }},
    {"NegativeFlagActsWhenTheFlagIsClear",
     "    jump skip, -5\n    set_int 1, 1\nskip:\n    ef_on 5\n    jump again, -5\n    set_int 2, "
     "1\nagain:\n    null\n",
     1,
     [](const QabScriptTest& f, const RecordingEvent&) {
         // Flag 5 starts clear, so the first "-5" jump is taken and t[1] stays 0. After ef_on 5
         // the same test fails, the second jump falls through and t[2] is set.
         EXPECT_EQ(f.t[1], 0);
         EXPECT_EQ(f.t[2], 1);
     }},
    {"CheckIntJumpsInsideTheRangeInclusive",
     "    set_int 1, 9\n    check_int 1, 9, 9, hit\n    set_int 2, 1\nhit:\n    check_int 1, 10, 20, miss\n"
     "    set_int 3, 1\nmiss:\n    null\n",
     1,
     [](const QabScriptTest& f, const RecordingEvent&) {
         EXPECT_EQ(f.t[2], 0);  // jumped over
         EXPECT_EQ(f.t[3], 1);  // went on behind the block byte
     }},
    {"CheckPlayerReadsThePlayerBank",
     "    set_player 1, 3\n    check_player 1, 0, 5, hit\n    set_int 2, 1\nhit:\n    null\n", 1,
     [](const QabScriptTest& f, const RecordingEvent&) { EXPECT_EQ(f.t[2], 0); }},
    {"WaitOneRunsTheNextCommandInTheSecondTurnAfter", "    wait 1\n    set_int 1, 1\n    null\n", 2,
     [](const QabScriptTest& f, const RecordingEvent&) { EXPECT_EQ(f.t[1], 0); }},
    {"WaitOneDoneInTurnTwo", "    wait 1\n    set_int 1, 1\n    null\n", 3,
     [](const QabScriptTest& f, const RecordingEvent&) { EXPECT_EQ(f.t[1], 1); }},
    {"WaitZeroHoldsForGood", "    wait 0\n    set_int 1, 1\n    null\n", 50,
     [](const QabScriptTest& f, const RecordingEvent& e) {
         // A wait of 0 has no end: after 50 turns the read position still points at the wait
         // itself. Other tests end their scripts with it to keep an eventer alive and idle.
         EXPECT_EQ(f.t[1], 0);
         EXPECT_EQ(e.readPosition[0], 0);
     }},
    {"CallBlockReturnsBehindItsOperands",
     "    call_block sub, 0\n    set_int 2, 1\n    null\nsub:\n    set_int 1, 1\n    back_block\n", 1,
     [](const QabScriptTest& f, const RecordingEvent& e) {
         // Both marks together show the round trip: t[1] is set inside the block, and t[2] only if
         // back_block resumes behind both operands of call_block. The depth must be back at 0 for
         // the next call.
         EXPECT_EQ(f.t[1], 1);
         EXPECT_EQ(f.t[2], 1);
         EXPECT_EQ(e.subBlockDeep[0], 0);
     }},
    {"CallBlockOnAClearFlagDoesNotCall",
     "    call_block sub, 7\n    null\nsub:\n    set_int 1, 1\n    back_block\n", 1,
     [](const QabScriptTest& f, const RecordingEvent&) { EXPECT_EQ(f.t[1], 0); }},
    {"TalkHandsTitleAndTextOverAndEndsTheTurn",
     "    talk \"Mother\", \"Hello\"\n    set_int 1, 1\n    null\n", 1,
     [](const QabScriptTest& f, const RecordingEvent& e) {
         // The recorder joins title and text with "|". The set_int behind the talk must not run in
         // this turn, since talk hands control back to the owner.
         ASSERT_EQ(e.messages.size(), 1u);
         EXPECT_EQ(e.messages[0], "Mother|Hello");
         EXPECT_EQ(f.t[1], 0);
     }},
    {"CodesFromTwentyEightGoToGameEvent", "    op 600\n    .u16 77\n    op 601\n    set_int 1, 1\n    null\n",
     1,
     [](const QabScriptTest& f, const RecordingEvent& e) {
         // Code 600 reads its own operand, 77, and lets the turn go on, so 601 is reached in the
         // same turn. Code 601 ends it, which is why t[1] stays 0; other tests use 601 to stop a
         // script midway.
         EXPECT_EQ(e.gameCodes, (std::vector<std::string>{"600:77", "601"}));
         EXPECT_EQ(f.t[1], 0);
     }},
    {"FinishEndsTheEventer", "    finish\n    set_int 1, 1\n", 3,
     [](const QabScriptTest& f, const RecordingEvent& e) {
         // Three turns are played although finish acts in the first, so a slot that wrongly stayed
         // active would reach the set_int in a later one.
         EXPECT_EQ(f.t[1], 0);
         EXPECT_FALSE(e.isEventActive[0]);
     }},
};

// Runs each row the same way: write the body as eventer "main", start it in slot 0, play the given
// number of passes, then check. The log must be empty at the end, so a row also fails when its
// script stopped on an error that its own check would not notice.
TEST_P(EventCommands, HaveTheirEffect) {
    const CommandCase& c = GetParam();
    writeMain("cmd.ev", c.body);
    ev.setJumpNumber(1);
    ASSERT_EQ(ev.setEventer("cmd.ev", "main"), 0);
    for (int i = 0; i < c.frames; ++i) ev.playAll();
    if (c.check) c.check(*this, ev);
    // The streamed front() is evaluated only when the expectation fails, that is when the log has
    // an entry, so it is never called on an empty log.
    EXPECT_TRUE(ev.log.empty()) << ev.log.front();
}

// The row's name becomes part of the test name, so names must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Script, EventCommands, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no call to return from, back_block goes to the start of the eventer's code. The null has to
// stand before it: without a command that ends the turn, the loop would run into the limit on
// commands in one turn.
TEST_F(QabScriptTest, BackBlockAtDepthZeroLoopsOnePassPerTurn) {
    writeMain("loop.ev", std::string(kMark) + "    null\n    back_block\n");
    ASSERT_EQ(ev.setEventer("loop.ev", "main"), 0);
    for (int i = 0; i < 6; ++i) ev.playAll();
    // Turn 1 marks and stops at null; each later turn goes back to 0, marks, stops.
    EXPECT_EQ(t[20], 6);
}

// The jump number is a zero-based index into the branch list: 2 picks label c, which stores 3,
// hence selector + 1. It is set before the start, and each round deletes its eventer so that the
// next one starts from the top.
TEST_F(QabScriptTest, CheckNumberTakesTheBranchOfTheJumpNumber) {
    writeMain(
        "branch.ev",
        "    check_number [a, b, c]\na:\n    set_int 1, 1\n    null\nb:\n    set_int 1, 2\n    null\nc:\n"
        "    set_int 1, 3\n    null\n");
    for (int32_t selector : {0, 1, 2}) {
        ev.setJumpNumber(selector);
        const int32_t slot = ev.setEventer("branch.ev", "main");
        ASSERT_GE(slot, 0);
        ev.play(slot);
        EXPECT_EQ(t[1], selector + 1) << "selector " << selector;
        ev.deleteEventer(slot);
    }
}

// Code 601 ends the first turn at depth 2, before any of the three marks is set. The second turn
// unwinds the whole way: t[4] in "two", t[5] in "one", t[6] in the main block, so the sum goes
// from 0 to 3 in one pass.
TEST_F(QabScriptTest, NestedCallsReturnInOrderAndTrackTheirDepth) {
    writeMain("nest.ev",
              "    call_block one, 0\n    set_int 6, 1\n    null\n"
              "one:\n    call_block two, 0\n    set_int 5, 1\n    back_block\n"
              "two:\n    op 601\n    set_int 4, 1\n    back_block\n");
    ASSERT_EQ(ev.setEventer("nest.ev", "main"), 0);
    ev.playAll();  // stops inside "two"
    EXPECT_EQ(ev.getDeep(0), 2);
    EXPECT_EQ(t[4] + t[5] + t[6], 0);
    ev.playAll();
    EXPECT_EQ(ev.getDeep(0), 0);
    EXPECT_EQ(t[4] + t[5] + t[6], 3);
}

// The block calls itself and never returns, so each command adds one level. The log text matters
// here: it shows that the depth limit of 16 stopped the eventer and not the limit on commands in
// one turn, which must therefore lie higher.
TEST_F(QabScriptTest, CallsNestedDeeperThanTheStackEndTheEventer) {
    writeMain("deep.ev", "again:\n    call_block again, 0\n");
    ASSERT_EQ(ev.setEventer("deep.ev", "main"), 0);
    ev.playAll();
    EXPECT_FALSE(ev.isEventActive[0]);
    ASSERT_EQ(ev.log.size(), 1u);
    EXPECT_NE(ev.log[0].find("nested deeper than 16"), std::string::npos) << ev.log[0];
}

// --- files and slots ---------------------------------------------------------------------------------

TEST_F(QabScriptTest, RecordsLieBehindTheIndexAndTheLaterOfEqualNamesStarts) {
    writeScript("two.ev",
                "eventer \"A\"\n    set_int 1, 1\n    null\n"
                "eventer \"B\"\n    set_int 1, 2\n    null\n"
                "eventer \"B\"\n    set_int 1, 3\n    null\n");
    const auto bytes = *gs().getLoadResourceBuffer("two.ev");
    // The stored offset of the first record is counted from the start of the file: 1 count byte,
    // then 2 name bytes and 4 offset bytes for each of three eventers, 1 + 3 * 6 = 19.
    const int index = 1 + 2 + 2 + 2;  // count, then "A\n", "B\n", "B\n"
    EXPECT_EQ(QabLib_GSystem::ConnectRead(bytes, index, 4), 6 * 3 + 1);
    ASSERT_EQ(ev.setEventer("two.ev", "B"), 0);
    ev.playAll();
    EXPECT_EQ(t[1], 3);
    EXPECT_EQ(ev.getEventerName(0), "B");
    EXPECT_EQ(ev.getFileName(0), "two.ev");
}

// The name must decode for the start to find the eventer at all, and the texts must decode for the
// message to match. Only one turn is played, as nothing follows the talk and a second turn would
// run off the code.
TEST_F(QabScriptTest, ShiftJisNamesAndTextsDecode) {
    writeScript("jp.ev", "eventer \"はじまり\"\n    talk \"母\", \"卵を守れ！\"\n");
    ASSERT_EQ(ev.setEventer("jp.ev", "はじまり"), 0);
    ev.playAll();
    ASSERT_EQ(ev.messages.size(), 1u);
    EXPECT_EQ(ev.messages[0], "母|卵を守れ！");
}

// Spells out a talk by hand: code 22, then a string with its length in front. 0x20 can't follow
// the lead byte 0x81 in Shift-JIS, so the title becomes "-". The second string still reads
// correctly because its start comes from the length and not from the decoding.
TEST_F(QabScriptTest, TextThatDoesNotDecodeReadsAsDash) {
    writeMain("bad.ev", "    op 22\n    .u16 2\n    .bytes 81 20\n    .str \"ok\"\n");
    ASSERT_EQ(ev.setEventer("bad.ev", "main"), 0);
    ev.playAll();
    ASSERT_EQ(ev.messages.size(), 1u);
    EXPECT_EQ(ev.messages[0], "-|ok");
}

// A start takes the lowest free slot and returns its number, 0 to 4 here. With all five taken it
// returns -1 and leaves the running eventers as they are.
TEST_F(QabScriptTest, EverySlotActiveRefusesAnotherStart) {
    writeMain("idle.ev", "    wait 0\n");
    for (int i = 0; i < 5; ++i) ASSERT_EQ(ev.setEventer("idle.ev", "main"), i);
    EXPECT_EQ(ev.setEventer("idle.ev", "main"), -1);
    EXPECT_EQ(activeCount(), 5);
}

// Each open file has a mask of its users: bit n for the eventer in slot n that loaded it, bit 31
// for an explicit open. The file goes when the mask is empty. With false as its last argument,
// getEventFileData only looks a file up, so -1 means it is no longer open.
TEST_F(QabScriptTest, UseMasksFollowStartsAndDeletes) {
    writeMain("m.ev", "    wait 0\n");
    writeMain("x.ev", "    wait 0\n");
    ASSERT_EQ(ev.setEventer("m.ev", "main"), 0);
    ASSERT_EQ(ev.setEventer("m.ev", "main"), 1);
    const int32_t f = ev.getEventFileData("m.ev", 0, false);
    ASSERT_GE(f, 0);
    // Only the eventer that loaded the file holds a use bit; the second found it open.
    EXPECT_EQ(ev.openFileUse[f], 1u << 0);
    // Slot 1 holds no bit, so deleting it changes nothing. Slot 0 holds the only one, and deleting
    // it frees the file.
    ev.deleteEventer(1);
    EXPECT_EQ(ev.getEventFileData("m.ev", 0, false), f);
    ev.deleteEventer(0);
    EXPECT_EQ(ev.getEventFileData("m.ev", 0, false), -1) << "the last user frees the file";

    const int32_t opened = ev.openEventFile("x.ev");
    ASSERT_GE(opened, 0);
    EXPECT_EQ(ev.openFileUse[opened], 1u << 31);
    // This eventer finds the file already open, so ending it must not touch bit 31. Only
    // releaseEventFile lets go of an explicit open.
    ASSERT_EQ(ev.setEventer("x.ev", "main"), 0);
    ev.deleteEventer(0);
    EXPECT_EQ(ev.getEventFileData("x.ev", 0, false), opened) << "an explicit open stays";
    ev.releaseEventFile("x.ev");
    EXPECT_EQ(ev.getEventFileData("x.ev", 0, false), -1);
    EXPECT_EQ(ev.openEventFile(""), -1);
}

// A running eventer must not depend on the entry in the open file table. The release comes before
// the first turn, so both marks are made after the file is gone from the table.
TEST_F(QabScriptTest, AStartedEventerKeepsRunningWhenItsFileIsReleased) {
    writeMain("r.ev", std::string(kMark) + "    null\n    back_block\n");
    ASSERT_EQ(ev.setEventer("r.ev", "main"), 0);
    ev.releaseEventFile("r.ev");
    ev.playAll();
    ev.playAll();
    EXPECT_EQ(t[20], 2);
}

// Entries are handed out in order, so the n-th open returns n - 1. Once openEventMax files are
// open, one more under a new name returns -1 and replaces none of them.
TEST_F(QabScriptTest, TheOpenFileTableHoldsSixtyTwoFiles) {
    for (int i = 0; i < Event::openEventMax; ++i) ASSERT_EQ(ev.openEventFile("f" + std::to_string(i), {}), i);
    EXPECT_EQ(ev.openEventFile("one-more", {}), -1);
}

struct MalformedCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

class MalformedFiles : public QabScriptTest, public ::testing::WithParamInterface<MalformedCase> {};

// One eventer "m" whose record (block count 0, then "null") lies directly behind the index.
std::vector<uint8_t> goodFile() {
    // Byte by byte: 0 is the eventer count, 1 and 2 the name and its line feed, 3 to 6 the record
    // offset, 7 and 8 the record size (4), 9 and 10 the block count, 11 and 12 the null command.
    // Numbers are stored high byte first. The malformed rows below patch these positions by index,
    // so a change here means going through them as well.
    return {1, 'm', 0x0A, 0, 0, 0, 7, 0, 4, 0, 0, 0, 0};
}

// Takes the vector by value, so the caller's bytes stay as they were and calls can be nested to
// change two bytes. The position is not checked and must lie inside the vector.
std::vector<uint8_t> with(std::vector<uint8_t> b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}

// Most rows change one field of the good file. Size 40 runs past the 13 bytes, size 1 can't even
// hold the two-byte block count, and 0xFF in the top byte of the offset or the block count makes
// the number negative. The short rows end inside the names or the index instead.
const MalformedCase kMalformed[] = {
    {"Empty", {}},
    {"ShortHeader", {2, 'm', 0x0A}},
    {"NameWithoutLineFeed", {1, 'm', 'n'}},
    {"IndexPastTheEnd", {1, 'm', 0x0A, 0, 0, 0}},
    {"RecordPastTheEnd", with(goodFile(), 8, 40)},
    {"RecordOffsetBeforeTheFile", with(with(goodFile(), 3, 0xFF), 6, 0x00)},
    {"RecordShorterThanItsBlockCount", with(goodFile(), 8, 1)},
    {"BlockTablePastItsRecord", with(goodFile(), 10, 5)},
    {"NegativeBlockCount", with(goodFile(), 9, 0xFF)},
    {"NameNotInTheFile", with(goodFile(), 1, 'q')},
};

// A refused file must leave no trace: no slot, no entry in the file table, no log line, and
// nothing for playAll to count. Errors found while a script runs do write to the log; these are
// found before anything starts and show only as -1.
TEST_P(MalformedFiles, StartNothing) {
    writeResource("bin/bad.ev", GetParam().bytes);
    EXPECT_EQ(ev.setEventer("bad.ev", "m"), -1);
    EXPECT_EQ(activeCount(), 0);
    EXPECT_EQ(ev.getEventFileData("bad.ev", 0, false), -1) << "a file loaded for a failed start is let go";
    EXPECT_TRUE(ev.log.empty());
    EXPECT_EQ(ev.playAll(), 0);
}

INSTANTIATE_TEST_SUITE_P(Event, MalformedFiles, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// Guards the table above: if the unpatched bytes did not start, each row built on them would pass
// whatever its patched byte did.
TEST_F(QabScriptTest, TheGoodFileOfTheMalformedCasesStarts) {
    writeResource("bin/good.ev", goodFile());
    EXPECT_EQ(ev.setEventer("good.ev", "m"), 0);
}

// Of equal names the later one starts. If the second name, which fails to decode, were compared
// using text left over from the first, it would count as a later "m" and its record would be
// chosen over the right one.
TEST_F(QabScriptTest, ANameThatDoesNotDecodeMatchesNothing) {
    // Names "m" and one of a lone Shift-JIS lead byte; records: null, then set_int 1, 9 / null.
    const std::vector<uint8_t> file = {2, 'm', 0x0A, 0x81, 0x0A, 0, 0, 0, 13, 0, 4, 0,
                                       0, 0,   17,   0,    14,   0, 0, 0, 0,             // m: null
                                       0, 0,   0,    12,   0,    1, 0, 0, 0,  9, 0, 0};  // set_int, null
    writeResource("bin/names.ev", file);
    ASSERT_EQ(ev.setEventer("names.ev", "m"), 0);
    ev.playAll();
    EXPECT_EQ(t[1], 0) << "the undecodable name kept the text \"m\" but is not taken for it";
}

// Unlike a malformed file, a missing one keeps its table entry after the failed start. Writing the
// file afterwards doesn't help, since the next start finds the empty entry and does not read
// again; only a release clears the way.
TEST_F(QabScriptTest, AMissingFileStaysRegisteredWithoutBytesUntilReleased) {
    EXPECT_EQ(ev.setEventer("nothere.ev", "main"), -1);
    EXPECT_GE(ev.getEventFileData("nothere.ev", 0, false), 0);
    writeMain("nothere.ev", "    null\n");
    EXPECT_EQ(ev.setEventer("nothere.ev", "main"), -1);
    ev.releaseEventFile("nothere.ev");
    EXPECT_EQ(ev.setEventer("nothere.ev", "main"), 0);
}

// --- bad code: the eventer stops, the rest goes on ------------------------------------------------

struct BadCodeCase {
    const char* name;
    const char* body;
    const char* expect;  // part of the log line
};

class BadCode : public QabScriptTest, public ::testing::WithParamInterface<BadCodeCase> {};

// Raw "op" rows build code that the named commands would not produce. "op 12" is a set_int whose
// value is cut short, "op 22" a talk whose string claims 40 bytes but has 2, and "op 2" a jump to
// block 3 where the table has none. Flag 128 is the first one outside, as four words of 32 bits
// hold 0 to 127.
const BadCodeCase kBadCode[] = {
    {"EndlessLoopWithoutATurnEnd", "top:\n    set_int 1, 1\n    jump top, 0\n", "commands in one turn"},
    {"CodeRunsOut", "    set_int 1, 1\n", "the code ends"},
    {"OperandCutOff", "    op 12\n    .u16 1\n    .u8 0\n", "the code ends"},
    {"StringPastTheCode", "    op 22\n    .u16 40\n    .bytes 41 42\n", "runs past the code"},
    {"BlockBeyondTheTable", "    op 2\n    .u8 3\n    .i16 0\n", "block 3 of a table of 0"},
    {"VariableOutsideTheBank", "    set_int 32, 1\n", "int variable 32 of 32"},
    {"NegativeVariable", "    set_int -1, 1\n", "int variable -1"},
    {"FlagOutsideTheWords", "    ef_on 128\n", "flag 128 outside 4 flag words"},
    {"SelectorPastTheBranchList", "    check_number [a]\na:\n    null\n", "branch 1 of a list of 1"},
    {"ListThatDoesNotExist", "    active_list 9\n", "selection list 9 of 2"},
    {"CountedBlockListCutOff", "    op 5\n    .u16 300\n    .u8 0\n", "runs past the code"},
};

// Puts the faulty eventer in slot 0 and a sound one behind it in slot 1, so the fault comes first
// in the pass. Two passes are played: the log must still have a single line, because a stopped
// eventer is not run again, and the sound one must have marked both times.
TEST_P(BadCode, StopsTheEventerWithOneLogLine) {
    const BadCodeCase& c = GetParam();
    writeScript("bad.ev", std::string("eventer \"broken\"\n") + c.body + "eventer \"fine\"\n" + kMark +
                              "    null\n" + "    back_block\n");
    // Needed by the SelectorPastTheBranchList row: its list has one entry, so only branch 0 exists
    // and a jump number of 1 points past it.
    ev.setJumpNumber(1);
    ASSERT_EQ(ev.setEventer("bad.ev", "broken"), 0);
    ASSERT_EQ(ev.setEventer("bad.ev", "fine"), 1);
    ev.playAll();
    ev.playAll();
    EXPECT_FALSE(ev.isEventActive[0]);
    ASSERT_EQ(ev.log.size(), 1u);
    EXPECT_NE(ev.log[0].find("bad.ev / broken"), std::string::npos) << ev.log[0];
    EXPECT_NE(ev.log[0].find(c.expect), std::string::npos) << ev.log[0];
    EXPECT_EQ(t[20], 2) << "the other eventer keeps running";
}

INSTANTIATE_TEST_SUITE_P(Event, BadCode, ::testing::ValuesIn(kBadCode),
                         [](const auto& info) { return std::string(info.param.name); });

// --- eventers starting eventers --------------------------------------------------------------------

TEST_F(QabScriptTest, AnEventerStartedIntoAHigherSlotRunsInTheSamePass) {
    writeScript("s.ev",
                "eventer \"starter\"\n    start_event \"\", \"child\", 0\n    wait 0\n"
                "eventer \"child\"\n    set_int 1, 1\n    wait 0\n");
    ASSERT_EQ(ev.setEventer("s.ev", "starter"), 0);
    // playAll goes through the slots from low to high and returns how many eventers it ran. The
    // child lands in slot 1 while slot 0 is playing, so the same pass still reaches it and counts
    // 2.
    EXPECT_EQ(ev.playAll(), 2);
    EXPECT_EQ(t[1], 1);
    EXPECT_EQ(ev.getEventerName(1), "child");
}

TEST_F(QabScriptTest, AnEventerStartedIntoALowerSlotRunsInTheNextPass) {
    writeScript("s.ev",
                "eventer \"gap\"\n    wait 0\n"
                "eventer \"starter\"\n    start_event \"s.ev\", \"child\", 0\n    wait 0\n"
                "eventer \"child\"\n    set_int 1, 1\n    wait 0\n");
    ASSERT_EQ(ev.setEventer("s.ev", "gap"), 0);
    ASSERT_EQ(ev.setEventer("s.ev", "starter"), 1);
    // Frees slot 0 below the starter. The child then goes into a slot the pass has already left:
    // the first pass counts 1 and t[1] is untouched, and the child's first turn comes with the
    // second pass.
    ev.deleteEventer(0);
    EXPECT_EQ(ev.playAll(), 1);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(ev.getEventerName(0), "child");
    EXPECT_EQ(ev.playAll(), 2);
    EXPECT_EQ(t[1], 1);
}

TEST_F(QabScriptTest, TheStopMaskHoldsBackSingleEventers) {
    writeMain("m.ev", std::string(kMark) + "    null\n    back_block\n");
    for (int i = 0; i < 4; ++i) ASSERT_EQ(ev.setEventer("m.ev", "main"), i);
    // Bit n of the mask holds back slot n for this pass. Slot 2 neither runs nor counts, and its
    // read position stays at 0, so it has lost nothing and can go on in a later pass.
    EXPECT_EQ(ev.playAll(1 << 2), 3);
    EXPECT_EQ(t[20], 3);
    EXPECT_EQ(ev.readPosition[2], 0);
}

TEST_F(QabScriptTest, AFlagTestThatFailsStartsNothing) {
    writeScript("f.ev",
                "eventer \"main\"\n    start_event \"\", \"child\", 3\n    ef_on 3\n    start_event \"\", "
                "\"child\", 3\n"
                "    wait 0\neventer \"child\"\n    add_int 1, 1, 0, 9\n    wait 0\n");
    // Flag 3 is clear at the first start_event, which is passed over, and set at the second, which
    // starts the child. One child and one add are the result. The direct call then asks for flag 3
    // to be clear, which it no longer is, and returns -1.
    ASSERT_EQ(ev.setEventer("f.ev", "main"), 0);
    ev.playAll();
    EXPECT_EQ(activeCount(), 2);
    EXPECT_EQ(t[1], 1);
    EXPECT_EQ(ev.startSetEventer("f.ev", "child", -3), -1);
}

// The old eventer still holds slot 0 when its replacement is started, so "next" goes into slot 1.
// The old one then ends, and the set_int behind change_event is never reached.
TEST_F(QabScriptTest, ChangeEventReplacesTheEventer) {
    writeScript("c.ev",
                "eventer \"main\"\n    change_event \"\", \"next\", 0\n    set_int 1, 1\n"
                "eventer \"next\"\n    set_int 2, 1\n    wait 0\n");
    ASSERT_EQ(ev.setEventer("c.ev", "main"), 0);
    ev.playAll();
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 1) << "the replacement went into a higher slot and ran in the same pass";
    EXPECT_EQ(activeCount(), 1);
    EXPECT_EQ(ev.getEventerName(1), "next");
}

TEST_F(QabScriptTest, ASubEventHoldsItsStarterUntilItFinishes) {
    writeScript(
        "sub.ev",
        "eventer \"main\"\n    start_sub_event \"\", \"sub\", 0\n    start_sub_event \"\", \"sub\", 0\n"
        "    set_int 1, 1\n    start_sub_event \"\", \"sub\", 0\n    set_int 3, 1\n    wait 0\n"
        "eventer \"sub\"\n    wait 2\n    add_int 2, 1, 0, 9\n    finish\n");
    // nowSubEvent holds the slot of the running sub-event. It is -2 after the fixture's set-up,
    // when none has run yet, and -1 once one has ended.
    EXPECT_EQ(ev.nowSubEvent, -2);
    ASSERT_EQ(ev.setEventer("sub.ev", "main"), 0);
    ev.playAll();
    EXPECT_EQ(ev.nowSubEvent, 1);
    // "wait 2" holds the turn it is reached and two more, passes 1 to 3, so the sub-event adds and
    // finishes in pass 4, the last of this loop. Until then the second start_sub_event acts as a
    // wait: it ends the turn and leaves the read position on itself.
    for (int i = 0; i < 3; ++i) {
        const int32_t before = ev.readPosition[0];
        ev.playAll();
        EXPECT_EQ(ev.readPosition[0], before) << "the starter repeats its command without moving";
        EXPECT_EQ(t[1], 0);
    }
    // The sub-event's last turn (finish) and the starter's pass over the command come in one pass:
    // slot 0 plays before slot 1, so the starter sees the end one pass later.
    EXPECT_EQ(ev.nowSubEvent, -1);
    EXPECT_EQ(t[2], 1);
    ev.playAll();
    EXPECT_EQ(t[1], 1);
    EXPECT_EQ(t[3], 1);
    EXPECT_EQ(activeCount(), 2) << "a later start_sub_event starts the sub-event again";
    EXPECT_EQ(ev.nowSubEvent, 1);
}

// Deleting all eventers also drops the files they had loaded, and sets the sub-event state to -1
// and not back to the initial -2. Later tests use this call to start each round without leftovers.
TEST_F(QabScriptTest, DeleteAllEndsEverythingAndTheSubEventState) {
    writeMain("m.ev", "    wait 0\n");
    ev.setEventer("m.ev", "main");
    ev.setEventer("m.ev", "main");
    ev.deleteAllEventer();
    EXPECT_EQ(activeCount(), 0);
    EXPECT_EQ(ev.nowSubEvent, -1);
    EXPECT_EQ(ev.getEventFileData("m.ev", 0, false), -1);
}

// The sub-event fails in the first pass, on a jump to a block that does not exist. Its end must
// count like a finish; otherwise the main eventer would stay on its second start_sub_event for
// good and t[1] would remain 0.
TEST_F(QabScriptTest, ASubEventThatStopsOnAnErrorReleasesItsStarter) {
    writeScript(
        "sub.ev",
        "eventer \"main\"\n    start_sub_event \"\", \"sub\", 0\n    start_sub_event \"\", \"sub\", 0\n"
        "    set_int 1, 1\n    wait 0\n"
        "eventer \"sub\"\n    op 2\n    .u8 9\n    .i16 0\n");
    ASSERT_EQ(ev.setEventer("sub.ev", "main"), 0);
    ev.playAll();
    ev.playAll();
    EXPECT_EQ(t[1], 1);
    EXPECT_EQ(ev.log.size(), 1u);
}

// --- selection lists from scripts ----------------------------------------------------------------

TEST_F(QabScriptTest, SelectBuildsAListFromTheScriptAndTheStyleTable) {
    // The script names only a style number for the button height, the spacing and the way of
    // drawing. Style 3 therefore has to be filled in before the select command runs, as the list
    // takes its values from the table.
    ev.setSelectListStyle(3, QabLib_SelectList::DRAW_STYLE_LIST, 60, 4, 6);
    writeMain(
        "sel.ev",
        "    select 1, 3, 1, 20, 30, 200, 2, 2, [\"Egg\", \"Pan\", \"Mother\"], [\"Back\"]\n"
        "    active_list 1\n    set_int 1, 1\n    delete_list 1\n    on_list 1\n    off_list 0\n    null\n");
    ASSERT_EQ(ev.setEventer("sel.ev", "main"), 0);
    ev.playAll();
    // A reference, so the checks after each later pass see the list as it is by then.
    const auto& l = lists_[1];
    EXPECT_EQ(ev.activeList, 1);
    EXPECT_TRUE(l.isActive);
    EXPECT_TRUE(l.isDisp);
    EXPECT_TRUE(l.cancelPermit);
    EXPECT_EQ(l.itemNumber, 3);
    EXPECT_EQ(l.itemMaxNumber, 3);
    EXPECT_EQ(l.name_f[2][0], "Mother");
    EXPECT_EQ(l.exName[0], "Back");
    EXPECT_EQ(l.exData[0], 0);
    // Position 20, 30, width 200 and the two rows and columns come from the script; height 60,
    // spacing 4 and 6 and draw style 1 come from style 3. The last value, allRow, is 2 because
    // three items in two columns need a second row.
    EXPECT_EQ((std::array{l.pointX, l.pointY, l.buttonWidth, l.buttonHeight, l.row, l.column, l.wSpace,
                          l.hSpace, l.drawStyle, l.style, l.allRow}),
              (std::array{20, 30, 200, 60, 2, 2, 4, 6, 1, 3, 2}));
    EXPECT_EQ(t[1], 0) << "active_list ends the turn";
    // delete_list ends its turn as active_list does, so the hidden state can be checked before
    // on_list shows the list again in the third turn. The off_list that follows names list 0 and
    // must leave list 1 visible.
    ev.playAll();  // delete_list
    EXPECT_EQ(ev.activeList, -1);
    EXPECT_FALSE(l.isActive);
    EXPECT_FALSE(l.isDisp);
    ev.playAll();  // on_list
    EXPECT_TRUE(l.isDisp);
}

TEST_F(QabScriptTest, AnOwnerBuildsACustomListWithItsOwnStyle) {
    // The list takes over the listID the event holds when it is created, so the ID must be set
    // first.
    ev.listID = 7;
    ev.createCustomList(0, 6, 2, 3, 10, 20, 120, 44, 2, 3, 6, 8, QabLib_SelectList::DRAW_STYLE_LIST, true,
                        12);
    // The call writes to two places: the last argument, 12, names the style entry that receives
    // the draw style, height and spacing, and list 0 receives the sizes and position directly.
    const auto& l = lists_[0];
    EXPECT_EQ((std::array{ev.listKind[12], ev.listHeight[12], ev.listWSpace[12], ev.listHSpace[12]}),
              (std::array{1, 44, 6, 8}));
    EXPECT_EQ((std::array{l.itemMaxNumber, l.nameNumber, l.dataNumber, l.pointX, l.pointY, l.buttonWidth,
                          l.buttonHeight, l.row, l.column, l.drawStyle, l.listID}),
              (std::array{6, 2, 3, 10, 20, 120, 44, 2, 3, 1, 7}));
    EXPECT_TRUE(l.cancelPermit);
}

// Row and column counts of 0 are raised to 1 before the total is worked out: two items in one
// column give allRow 2. This is accepted input and not an error, so the log stays empty.
TEST_F(QabScriptTest, AScriptListOfNoRowsOrColumnsGetsOneOfEach) {
    writeMain("sel.ev", "    select 0, 0, 0, 0, 0, 100, 0, 0, [\"a\", \"b\"], []\n    null\n");
    ASSERT_EQ(ev.setEventer("sel.ev", "main"), 0);
    ev.playAll();
    EXPECT_EQ(lists_[0].row, 1);
    EXPECT_EQ(lists_[0].column, 1);
    EXPECT_EQ(lists_[0].allRow, 2);
    EXPECT_TRUE(ev.log.empty());
}

// Checks what the fixture's set-up leaves behind before any script runs. The preset styles reach
// up to entry 255; entry 256 exists but is still 0.
TEST_F(QabScriptTest, FastInitPresetsStylesAndTheThirdIntVariable) {
    EXPECT_EQ(t[3], 22);
    EXPECT_EQ((std::array{ev.listKind[255], ev.listHeight[255], ev.listWSpace[255], ev.listHSpace[255]}),
              (std::array{0, 80, 10, 15}));
    EXPECT_EQ(ev.listHeight[256], 0);
    EXPECT_EQ(ev.activeList, -1);
    EXPECT_EQ(ev.nowSubEvent, -2);
}

TEST_F(QabScriptTest, CheckFlagApi) {
    // Flag 34 is bit 2 of word 1. Number 0 passes whatever the flags are, a positive number asks
    // for a set flag and a negative one for a clear flag. A number beyond the words is treated as
    // clear here, whereas a script that sets such a flag is stopped.
    ef[1] = 1 << 2;  // flag 34
    EXPECT_TRUE(ev.checkFlag_API(0));
    EXPECT_TRUE(ev.checkFlag_API(34));
    EXPECT_FALSE(ev.checkFlag_API(-34));
    EXPECT_TRUE(ev.checkFlag_API(-35));
    EXPECT_FALSE(ev.checkFlag_API(1000)) << "a flag beyond the words is not set";
    // Strcmp answers whether the texts differ, so true means unequal.
    EXPECT_TRUE(ev.Strcmp("a", "b"));
    EXPECT_FALSE(ev.Strcmp("a", "a"));
}

// --- mends: a reused slot's wait, sub-events one after another --------------------------------

TEST_F(QabScriptTest, AnEventerInAReusedSlotWaitsItsOwnCount) {
    // Each case leaves slot 0 in another state before the short eventer starts there. A count left
    // over from the old "wait 99" would change the number of turns until t[1] is set.
    struct Case {
        const char* what;
        int turnsBeforeDelete;  // turns the slot's last owner spent in its wait 99 (-1: no last owner)
    };
    const Case cases[] = {
        {"last owner deleted mid-wait", 3}, {"last owner deleted at once", 1}, {"a fresh slot", -1}};
    for (const Case& c : cases) {
        ev.deleteAllEventer();
        t[1] = 0;
        writeScript("w.ev",
                    "eventer \"long\"\n    wait 99\n    finish\n"
                    "eventer \"short\"\n    wait 5\n    set_int 1, 1\n    wait 0\n");
        if (c.turnsBeforeDelete >= 0) {
            ASSERT_EQ(ev.setEventer("w.ev", "long"), 0);
            for (int i = 0; i < c.turnsBeforeDelete; ++i) ev.playAll();
            ev.deleteEventer(0);
        }
        ASSERT_EQ(ev.setEventer("w.ev", "short"), 0) << c.what;
        int turns = 0;
        // The cap of 200 lies above the 99 of the old wait, so a wrong count ends the loop and
        // shows up as a number in the failure instead of hanging the test.
        while (t[1] == 0 && turns < 200) {
            ev.playAll();
            ++turns;
        }
        // "wait 5" is reached in turn 1 and holds turns 1 to 6, so the set_int behind it runs in
        // turn 7.
        EXPECT_EQ(turns, 7) << c.what << ": wait 5 holds the turn it is reached and five more";
    }
}

TEST_F(QabScriptTest, SubEventsRunOneAfterAnother) {
    struct Case {
        const char* what;
        const char* main;
        int runsOfSub;    // t[2]: how often the sub-event ran
        int32_t reached;  // t[1]: the main eventer's last mark
    };
    // The first start_sub_event of a pair starts the sub-event and the second waits for it to end.
    // The last case has no second one: its "wait 8" outlasts the four turns "sub" needs, so the
    // slot state is clear again when "other" is started.
    const Case cases[] = {
        {"start, wait, then a second one",
         "    start_sub_event \"\", \"sub\", 0\n    start_sub_event \"\", \"sub\", 0\n    set_int 1, 1\n"
         "    start_sub_event \"\", \"sub\", 0\n    start_sub_event \"\", \"sub\", 0\n    set_int 1, 2\n",
         2, 2},
        {"two different sub-events",
         "    start_sub_event \"\", \"sub\", 0\n    start_sub_event \"\", \"sub\", 0\n"
         "    start_sub_event \"\", \"other\", 0\n    start_sub_event \"\", \"other\", 0\n    set_int 1, 3\n",
         2, 3},
        {"one started without waiting, a later one started",
         "    start_sub_event \"\", \"sub\", 0\n    wait 8\n    start_sub_event \"\", \"other\", 0\n"
         "    start_sub_event \"\", \"other\", 0\n    set_int 1, 4\n",
         2, 4},
    };
    for (const Case& c : cases) {
        ev.deleteAllEventer();
        // The fixture is shared by all rounds of the loop, so the two variables must be cleared by
        // hand; deleting the eventers doesn't reset the banks.
        t[1] = t[2] = 0;
        writeScript("sub.ev", std::string("eventer \"main\"\n") + c.main +
                                  "    wait 0\n"
                                  "eventer \"sub\"\n    wait 2\n    add_int 2, 1, 0, 9\n    finish\n"
                                  "eventer \"other\"\n    wait 1\n    add_int 2, 1, 0, 9\n    finish\n");
        ASSERT_EQ(ev.setEventer("sub.ev", "main"), 0);
        // 40 passes are far more than any case needs. The main eventer ends in "wait 0", so the
        // extra passes change nothing and would only expose a sub-event that runs too often.
        for (int i = 0; i < 40; ++i) ev.playAll();
        EXPECT_EQ(t[2], c.runsOfSub) << c.what;
        EXPECT_EQ(t[1], c.reached) << c.what;
        EXPECT_EQ(activeCount(), 1) << c.what << ": only the main eventer is left";
    }
}

TEST(ScriptText, CharacterReferencesTurnBackIntoTheCharacters) {
    // Only a complete hexadecimal reference to a real character is replaced; anything else must
    // come back byte for byte. The expected egg text is split into two literals because the "b"
    // would otherwise be read as another digit of the \x9A escape.
    const std::pair<const char*, const char*> cases[] = {
        {"&#x4F60;&#x597D;", "你好"},
        {"a&#x1F95A;b",
         "a\xF0\x9F\xA5\x9A"
         "b"},
        {"&#x4F60", "&#x4F60"},                // no closing ";"
        {"&#x;", "&#x;"},                      // no digits
        {"&#xD800;", "&#xD800;"},              // a surrogate is no character
        {"&#x110000;", "&#x110000;"},          // beyond Unicode
        {"&#x0000000041;", "&#x0000000041;"},  // too long to be a reference
        {"100% &amp; %is:2:x%ie", "100% &amp; %is:2:x%ie"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(decodeCharacterReferences(in), out) << in;
}

TEST_F(QabScriptTest, ScriptErrorsNameTheirSourceLine) {
    struct Case {
        const char* what;
        const char* body;  // eventer "second" of fail.evs, from line 5 on
        bool withMap;
        const char* where;
    };
    const Case cases[] = {
        {"a read past the end", "    set_int 1, 1\n    wait 1\n    op 12\n", true, "fail.evs:7:"},
        {"a block beyond the table", "    op 2\n    .u8 3\n    .i16 0\n", true, "fail.evs:5:"},
        {"calls nested too deep", "top:\n    call_block top, 0\n", true, "fail.evs:6:"},
        {"a turn without end", "top:\n    set_int 1, 1\n    jump top, 0\n", true, "fail.evs:"},
        {"a read past the end, no map", "    set_int 1, 1\n    wait 1\n    op 12\n", false, "), byte 12:"},
    };
    for (const Case& c : cases) {
        ev.deleteAllEventer();
        ev.log.clear();
        const std::string source =
            std::string("eventer \"first\"\n    wait 0\n\neventer \"second\"\n") + c.body;
        evasm::AssembleOptions options;
        options.fileName = "fail.evs";
        const auto r = evasm::assemble(source, options);
        ASSERT_FALSE(r.error) << r.error->text();
        // Files with and without a map get different names, so the case without one can't pick up
        // the map written by an earlier round.
        const std::string name = std::string("fail") + (c.withMap ? "m" : "n") + ".ev";
        writeResource("bin/" + name, r.bytes);
        if (c.withMap)
            writeResource("bin/" + name + ".map", std::vector<uint8_t>(r.lineMap.begin(), r.lineMap.end()));
        ASSERT_EQ(ev.setEventer(name, "second"), 0) << c.what;
        // Up to four turns are needed because "wait 1" puts off the faulty read until the third.
        // The other faults come in the first turn, and the loop stops as soon as the eventer is no
        // longer active.
        for (int i = 0; i < 4 && ev.isEventActive[0]; ++i) ev.playAll();
        ASSERT_EQ(ev.log.size(), 1u) << c.what;
        EXPECT_NE(ev.log[0].find(c.where), std::string::npos) << c.what << ": " << ev.log[0];
    }
}

// Characters that Shift-JIS can't hold must survive the way from the script through the file to
// the owner, both in the eventer's name and in its texts. A reference that the script's writer
// typed out, such as "&#x41;", must arrive as those characters and not turn into "A".
TEST_F(QabScriptTest, AnyUnicodeTextReachesTheOwnerAsWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"蛋蛋", "早安，廚房！"},               // Traditional Chinese, most of it not in Shift-JIS
        {"たまご", "おはよう"},                 // Shift-JIS as it is
        {"a\xF0\x9F\xA5\x9A", "&#x41; stays"},  // beyond the BMP; a written reference is text
    };
    for (const auto& [title, text] : cases) {
        // Ends the last round's eventer and lets go of its file, so that the new u.ev under the
        // same name is read and not the copy still open.
        ev.deleteAllEventer();
        ev.messages.clear();
        writeScript("u.ev", std::string("eventer \"") + title + "\"\n    talk \"" + title + "\", \"" + text +
                                "\"\n    wait 0\n");
        ASSERT_EQ(ev.setEventer("u.ev", title), 0) << title;
        ev.playAll();
        ASSERT_EQ(ev.messages.size(), 1u) << title;
        EXPECT_EQ(ev.messages[0], std::string(title) + "|" + text);
    }
}

}  // namespace
}  // namespace tamago::test
