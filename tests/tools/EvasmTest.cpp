// evasm: the text form assembles into the interpreter's byte layout, prints back, and says where a
// script is wrong.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/evasm/src/Commands.h"
#include "tools/evasm/src/Evasm.h"

namespace tamago::evasm {
namespace {

using Bytes = std::vector<uint8_t>;

// Only EXPECT can be used here, because a failing ASSERT returns without a value and this function
// has one to return. So a test goes on with whatever bytes came back. The text streamed behind the
// macro is evaluated only when the check fails, which is why r.error may be dereferenced there.
Bytes assembled(const std::string& source) {
    const auto r = assemble(source);
    EXPECT_FALSE(r.error) << r.error->text() << "\n" << source;
    return r.bytes;
}

// Assemble, print back, assemble again: the bytes must not change.
void expectRoundTrip(const Bytes& bytes, const std::string& what) {
    // The bytes are compared and not the text, since label and constant names are not kept in the
    // bytes and the printed source cannot match the first one. A failing ASSERT leaves only this
    // helper; the calling test carries on with its next case.
    const auto printed = disassemble(bytes);
    ASSERT_EQ(printed.error, "") << what;
    const auto again = assemble(printed.text);
    ASSERT_FALSE(again.error) << again.error->text() << "\n" << printed.text;
    EXPECT_EQ(again.bytes, bytes) << what << "\n" << printed.text;
}

// The code bytes of the only eventer of a file (behind its empty block table).
Bytes codeOf(const Bytes& file) {
    // The search starts behind the count byte, so both that byte and the newline are added back:
    // for the name "m" the bytes are 1, 'm', 0x0A, find gives 1 and nameEnd is 3.
    const size_t nameEnd = 1 + std::string(file.begin() + 1, file.end()).find('\n') + 1;
    // One index entry takes 6 bytes, a four-byte offset and a two-byte length. With a second
    // eventer the index would be longer and this would land inside it.
    const size_t record = nameEnd + 6;
    // The block count is stored high byte first and is followed by two bytes for each block. With
    // the name "m" the record starts at 9, so ten blocks put the code at 9 + 2 + 20 = 31.
    const size_t blocks = (size_t{file[record]} << 8) | file[record + 1];
    return Bytes(file.begin() + static_cast<long>(record + 2 + 2 * blocks), file.end());
}

TEST(Evasm, LaysTheFileOutAsTheInterpreterReadsIt) {
    const Bytes file = assembled("eventer \"A\"\n    null\neventer \"B\"\nloop:\n    jump loop, -5\n");
    // The offsets count from the last byte of the name list, not from the start of the file. That
    // byte is at 4 here, so A's 13 means byte 17, right behind the two index entries, and B's 17
    // means byte 21. Each length covers the block table as well as the code: B has 2 + 2 bytes of
    // table and 5 of code, which makes 9.
    const Bytes expected = {2, 'A', 0x0A, 'B', 0x0A,                     // names
                            0, 0,   0,    13,  0,    4,                  // A: offset 6*2+1, length 4
                            0, 0,   0,    17,  0,    9,                  // B: behind A's record
                            0, 0,   0,    0,                             // A: no blocks, null
                            0, 1,   0,    0,   0,    2, 0, 0xFF, 0xFB};  // B: block 0 at 0; jump 0, -5
    EXPECT_EQ(file, expected);
}

TEST(Evasm, OperandsAreBigEndianWithShiftJisStrings) {
    struct Case {
        const char* line;
        Bytes code;
    };
    // Counts differ in width by list: check_number and set_telop write two bytes, the item lists
    // of select one. A character that Shift-JIS lacks is stored as a hexadecimal reference, so the
    // egg emoji takes 9 bytes and, with the 'x', gives length 10. An ampersand that would itself
    // start such a reference is written as &#x26; to keep the two apart, while one standing alone
    // stays as it is.
    const Case cases[] = {
        {"set_int 1, -7", {0, 12, 0, 1, 0xFF, 0xFF, 0xFF, 0xF9}},
        {"add_player 300, 0x7fffffff, -2147483648, 4294967295",
         {0, 21, 1, 44, 0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"talk \"母\", \"a\\\"b\"", {0, 22, 0, 2, 0x95, 0xEA, 0, 3, 'a', '"', 'b'}},
        {"check_number [3, 9]", {0, 5, 0, 2, 3, 9}},
        {"select 1, 2, 1, -3, 4, 5, 2, 1, [\"x\"], []",
         {0, 23, 1, 2, 1, 0xFF, 0xFD, 0, 4, 0, 5, 2, 1, 1, 0, 1, 'x', 0}},
        {"text_shadow -1", {0x02, 0x05, 0xFF, 0xFF}},
        {"text_shadow 0, 1, 2, 3", {0x02, 0x05, 0, 0, 0, 1, 0, 2, 0, 3}},
        {"set_telop [\"a\", \"■\"]", {0x02, 0x1C, 0, 2, 0, 1, 'a', 0, 2, 0x81, 0xA1}},
        {"set_telop 2, [\"a\", \"■\"]", {0x02, 0x1C, 0, 2, 0, 1, 'a', 0, 2, 0x81, 0xA1}},
        {"talk \"\", \"x\xF0\x9F\x8D\xB3\"",
         {0, 22, 0, 0, 0, 10, 'x', '&', '#', 'x', '1', 'F', '3', '7', '3', ';'}},
        {"talk \"\", \"&#x41;&\"",
         {0, 22, 0, 0, 0, 12, '&', '#', 'x', '2', '6', ';', '#', 'x', '4', '1', ';', '&'}},
        {"talk \"\", \"母们\"", {0, 22, 0, 0, 0, 10, 0x95, 0xEA, '&', '#', 'x', '4', 'E', 'E', 'C', ';'}},
        {"op 600", {0x02, 0x58}},
        {".u8 1, 2", {1, 2}},
        {".i16 -2", {0xFF, 0xFE}},
        {".str \"hi\"", {0, 2, 'h', 'i'}},
        {".bytes 0a ff 12", {0x0A, 0xFF, 0x12}},
    };
    for (const Case& c : cases) {
        // Ten blocks, all at offset 0, for the block numbers of check_number.
        const Bytes file = assembled(
            std::string("eventer \"m\"\n.blocks 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n    ") + c.line + "\n");
        // Only the code is compared, as the name and the block table are the same in each case.
        // The round trip below takes the whole file, table included.
        EXPECT_EQ(codeOf(file), c.code) << c.line;
        expectRoundTrip(file, c.line);
    }
}

// One line per command of the table, with operands of each type.
std::string everyCommand() {
    // The label stands before the first command, so it is block 0 and gives the Block and
    // BlockList operands something that exists to refer to.
    std::string s = "eventer \"all\"\nstart:\n";
    for (const Command& c : commands()) {
        s += "    " + std::string(c.name);
        bool first = true;
        for (size_t i = 0; i < c.operands.size(); ++i) {
            const Operand op = c.operands[i];
            s += first ? " " : ", ";
            first = false;
            // Shake levels, fade types, layers and face positions have ranges of their own.
            const std::string name(c.name);
            // The value 3 lies inside each of these ranges: shake levels end at 4, fade types at
            // 22, background layers at 3 and face positions at 63. The general values below, such
            // as 200, would be refused for them. The index i counts from 0, so on_face and
            // move_face have the position as their second operand.
            if ((i == 0 && (name == "quake" || name == "fad" || name.ends_with("_bg"))) ||
                (i == 1 && (name == "on_face" || name == "move_face"))) {
                s += "3";
                continue;
            }
            // The numbers are picked to show a wrong width or sign: 200 does not fit a signed
            // byte, 60000 does not fit a signed 16-bit number, -300 needs two bytes and -70000
            // more than two. An operand type without a case here would leave a comma or space with
            // no value behind it.
            switch (op) {
                case Operand::U8:
                    s += "200";
                    break;
                case Operand::U16:
                    s += "60000";
                    break;
                case Operand::I16:
                    s += "-300";
                    break;
                case Operand::I32:
                    s += "-70000";
                    break;
                case Operand::Str:
                    s += "\"卵 egg\"";
                    break;
                case Operand::Block:
                    s += "start";
                    break;
                case Operand::BlockList:
                    s += "[start, start]";
                    break;
                case Operand::Items:
                    s += "[\"a\", \"b\"]";
                    break;
                case Operand::Telop:
                    // The end mark has to be the last text of the list, otherwise the assembler
                    // refuses the line.
                    s += "[\"one\", \"■\"]";
                    break;
                case Operand::Shadow:
                    // This is the long form of the operand, four numbers; the short form, a lone
                    // -1, is covered by the operand cases above.
                    s += "10, 20, 30, 40";
                    break;
            }
        }
        s += "\n";
    }
    return s;
}

TEST(Evasm, EveryBaseAndAdventureCommandRoundTrips) {
    // everyCommand walks the same table it tests, so a command missing from the table would go
    // unnoticed without this count. It has to be raised together with the table when a command is
    // added.
    EXPECT_EQ(commands().size(), 28u + 42u);
    const std::string source = everyCommand();
    const Bytes file = assembled(source);
    expectRoundTrip(file, "every command");
    const auto printed = disassemble(file);
    // The round trip alone is not enough: a command printed as raw .bytes would assemble back to
    // the same bytes. Looking for the name behind its indentation shows that it was recognised.
    for (const Command& c : commands())
        EXPECT_NE(printed.text.find("    " + std::string(c.name)), std::string::npos) << c.name;
}

TEST(Evasm, BlockTablesInAnyOrderPrintWithTheirOrder) {
    // A block's number is its place in the table, not its place in the code. Here block 0 is
    // 'later' at offset 2, behind the two bytes of null, and block 1 is 'first' at offset 0. The
    // code is only 7 bytes long, so 40 points past its end, where no label can stand.
    const Bytes ordered =
        assembled("eventer \"x\"\n.blocks later, first, 40\nfirst:\n    null\nlater:\n    jump first, 0\n");
    const auto printed = disassemble(ordered);
    // The printed labels are named after their block numbers, and the entry outside the code stays
    // a plain number.
    EXPECT_NE(printed.text.find(".blocks b0, b1, 40"), std::string::npos) << printed.text;
    expectRoundTrip(ordered, "blocks out of order");
}

TEST(Evasm, CodeThatIsNoCommandPrintsAsBytes) {
    struct Case {
        const char* name;
        const char* source;
        const char* printed;  // a line the disassembly must hold
    };
    // Each source builds bytes that cannot be read as whole commands. 700 is 0x02BC, a code not in
    // the table; 00 0c is set_int with a single operand byte behind it; a block at offset 2 splits
    // set_int after its code, so a label must fit between its bytes; and 0x81 is the first half of
    // a two-byte character whose second half is absent.
    const Case cases[] = {
        {"UnknownCode", "eventer \"x\"\n    op 700\n    .u16 1\n", ".bytes 02 bc 00 01"},
        {"CommandCutOff", "eventer \"x\"\n    .bytes 00 0c 00\n", ".bytes 00 0c 00"},
        {"BlockInsideACommand", "eventer \"x\"\n.blocks 2\n    set_int 1, 2\n", ".bytes 00 0c"},
        {"BadShiftJis", "eventer \"x\"\n    op 22\n    .u16 1\n    .bytes 81\n    .u16 0\n",
         ".bytes 00 16 00 01 81 00 00"},
    };
    for (const Case& c : cases) {
        const Bytes file = assembled(c.source);
        const auto printed = disassemble(file);
        EXPECT_NE(printed.text.find(c.printed), std::string::npos) << c.name << "\n" << printed.text;
        expectRoundTrip(file, c.name);
    }
}

TEST(Evasm, ErrorsNameLineAndColumn) {
    struct Case {
        const char* source;
        const char* error;
    };
    // Lines and columns count from 1. A missing operand is reported where the line ends, an
    // unclosed string at its opening quote and an undefined label where it is used. Without a file
    // name in the options the position stands alone, with no name before it.
    const Case cases[] = {
        {"    null\n", "1:5: a command before the first 'eventer'"},
        {"eventer \"m\"\n  jmp top, 0\n", "2:3: unknown command 'jmp'"},
        {"eventer \"m\"\n    jump nowhere, 0\n", "2:10: label 'nowhere' is not defined"},
        {"eventer \"m\"\n    wait 70000\n", "2:10: uint16 70000 out of range 0..65535"},
        {"eventer \"m\"\n    set_int 1 2\n", "2:15: expected ','"},
        {"eventer \"m\"\n    set_int 1,\n", "2:15: expected int32"},
        {"eventer \"m\"\n    talk \"a\", \"b\", 3\n", "2:18: unexpected ',' after the operands"},
        {"eventer \"m\"\n    talk \"open\n", "2:10: string is not closed"},
        {"eventer \"m\"\na:\na:\n", "3:1: label 'a' defined twice"},
        {"eventer \"m\"\n    null\n.blocks a\n", "3:1: .blocks must come first in its eventer"},
        {"eventer \"m\"\n    .bytes 0g\n", "2:12: expected two hex digits"},
        {"eventer \"m\"\n    null @\n", "2:10: unexpected character '@'"},
        {"; nothing\n", "1:1: no eventer in the file"},
    };
    for (const Case& c : cases) {
        const auto r = assemble(c.source);
        ASSERT_TRUE(r.error) << c.source;
        EXPECT_EQ(r.error->text(), c.error) << c.source;
    }
}

TEST(Evasm, MalformedFilesAreRefusedWithAReason) {
    struct Case {
        Bytes bytes;
        const char* error;
    };
    // Each file passes the checks before the one it fails. In the fourth the record begins at byte
    // 9 and claims 9 bytes, though the file has only 11. In the last the record is 2 bytes long,
    // while a count of 3 blocks needs 2 + 6.
    const Case cases[] = {
        {{}, "empty file"},
        {{1, 'a'}, "the name list runs past the end of the file"},
        {{1, 'a', 0x0A, 0, 0}, "the index runs past the end of the file"},
        {{1, 'a', 0x0A, 0, 0, 0, 7, 0, 9, 0, 0}, "the record of \"a\" lies outside the file"},
        {{1, 'a', 0x0A, 0, 0, 0, 7, 0, 2, 0, 3}, "the block table of \"a\" runs past its record"},
    };
    for (const Case& c : cases) EXPECT_EQ(disassemble(c.bytes).error, c.error);
}

TEST(Evasm, ScriptsThatWouldGoWrongAreRefusedAtTheirLine) {
    struct Case {
        const char* source;  // the body of eventer "m" (line 2 on)
        const char* error;
    };
    // Columns count characters, not bytes, and go inside strings: the three kana before %fc take
    // nine bytes in UTF-8 but move the column only from 15 to 18. An operand of a tag is reported
    // at its own place, so the 21 of %is:21: is at 19 and not at the tag's 15.
    const Case cases[] = {
        // telop lists
        {"    set_telop [\"a\", \"■\", \"b\"]\n",
         "t.evs:2:21: the end mark \"■\" must be the last text of set_telop"},
        {"    set_telop 5, [\"a\", \"■\"]\n", "t.evs:2:15: set_telop counts 5 lines but gives 2"},
        // blocks and eventers that do not exist
        {"    jump 3, 0\n", "t.evs:2:10: block 3 does not exist (the eventer has 0)"},
        {"a:\n    call_block 1, 0\n", "t.evs:3:16: block 1 does not exist (the eventer has 1)"},
        {"    check_number [0]\n", "t.evs:2:19: block 0 does not exist (the eventer has 0)"},
        {"    start_sub_event \"\", \"helper\", 0\n", "t.evs:2:25: no eventer \"helper\" in this file"},
        {"    change_event \"\", \"nope\", 0\n", "t.evs:2:22: no eventer \"nope\" in this file"},
        // operands out of their range
        {"    quake 5\n", "t.evs:2:11: shake level 5 out of range 0..4"},
        {"    fad 23, 0\n", "t.evs:2:9: fade type 23 out of range 0..22"},
        {"    set_bg 4, \"x\"\n", "t.evs:2:12: background layer 4 out of range 0..3"},
        {"    on_face 0, 64, 0, 0\n", "t.evs:2:16: face position 64 out of range 0..63"},
        {"    wait -1\n", "t.evs:2:10: uint16 -1 out of range 0..65535"},
        // markup of message texts
        {"    talk \"\", \"ab%q\"\n", "t.evs:2:17: unknown markup tag '%q'"},
        {"    talk \"\", \"ab%ix\"\n", "t.evs:2:17: unknown markup tag '%ix'"},
        {"    talk \"\", \"%is:3\"\n", "t.evs:2:15: markup tag cut off at the end of the text"},
        {"    talk \"\", \"ab%\"\n", "t.evs:2:17: markup tag cut off at the end of the text"},
        {"    talk \"\", \"%is:21:x%ie\"\n", "t.evs:2:19: colour 21 out of range 0..20"},
        {"    talk \"\", \"%is:x:y\"\n", "t.evs:2:19: colour is not a number"},
        {"    talk \"\", \"%ps:300:\"\n", "t.evs:2:19: effect number 300 out of range 0..255"},
        {"    talk \"\", \"たまご%fc:0:2\"\n", "t.evs:2:18: markup tag cut off at the end of the text"},
        {"    talk \"\", \"%vx\"\n", "t.evs:2:15: unknown markup tag '%vx'"},
        // names
        {"    quake LOUD\n", "t.evs:2:11: unknown name 'LOUD'"},
        {".const A 1\n.const A 2\n", "t.evs:3:8: 'A' defined twice"},
        {".command quake 600\n", "t.evs:2:10: command 'quake' is already defined"},
        {".command glow 501\n", "t.evs:2:15: code 501 belongs to the library's commands"},
        {".command glow 600 float\n", "t.evs:2:19: unknown operand type 'float' (u8 u16 i16 i32 str label)"},
        {".include \"missing.evh\"\n", "t.evs:2:10: cannot read 'missing.evh'"},
    };
    AssembleOptions options;
    options.fileName = "t.evs";
    // This reader finds nothing, so the .include case fails the same way on each machine and the
    // disk is not touched.
    options.readFile = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    for (const Case& c : cases) {
        const auto r = assemble(std::string("eventer \"m\"\n") + c.source, options);
        ASSERT_TRUE(r.error) << c.source;
        EXPECT_EQ(r.error->text(), c.error) << c.source;
    }
    // More than the format holds: a label commands cannot reach, and more eventers than the count byte.
    std::string blocks = "eventer \"m\"\n    jump l256, 0\n";
    // The loop runs to 256 inclusive and so defines 257 labels, the last being block 256, one more
    // than the single byte of a block operand can hold. Blocks are numbered in the order of their
    // definitions, so the earlier use in the jump does not make l256 block 0.
    for (int i = 0; i <= 256; ++i) blocks += "l" + std::to_string(i) + ":\n";
    const auto far = assemble(blocks, options);
    ASSERT_TRUE(far.error);
    EXPECT_EQ(far.error->text(), "t.evs:2:10: label 'l256' is block 256: commands reach blocks 0-255 only");
    std::string eventers;
    for (int i = 0; i < 256; ++i) eventers += "eventer \"e" + std::to_string(i) + "\"\n";
    const auto many = assemble(eventers, options);
    ASSERT_TRUE(many.error);
    EXPECT_EQ(many.error->text(), "t.evs:256:1: more than 255 eventers in one file");
}

TEST(Evasm, CharactersTheEncodingChangesAreWarnedAbout) {
    struct Case {
        const char* text;
        std::vector<std::string> warnings;
    };
    // These characters do get stored, but as a different one, so the line assembles and only a
    // warning tells the writer. The literal with 'b' is split in two because a hexadecimal escape
    // takes in as many hex digits as follow, and 'b' is one.
    const Case cases[] = {
        {"100\xC2\xA5", {"t.evs:2:18: warning: '\xC2\xA5' is stored in Shift-JIS as '\\'"}},
        {"a\xE3\x80\x9C"
         "b",
         {"t.evs:2:16: warning: '\xE3\x80\x9C' is stored in Shift-JIS as '\xEF\xBD\x9E'"}},
        {"\xE3\x81\x9F\xE3\x81\xBE\xEF\xBD\x9E", {}},  // the full-width tilde stays itself
    };
    AssembleOptions options;
    options.fileName = "t.evs";
    for (const Case& c : cases) {
        const auto r = assemble(std::string("eventer \"m\"\n    talk \"\", \"") + c.text + "\"\n", options);
        ASSERT_FALSE(r.error) << r.error->text();
        std::vector<std::string> got;
        for (const auto& w : r.warnings) got.push_back(w.text());
        // Whole lists are compared, so an unexpected extra warning fails the case as well as a
        // missing one.
        EXPECT_EQ(got, c.warnings) << c.text;
    }
}

TEST(Evasm, NamesIncludesAndASceneOwnCommandsAssembleAsNumbers) {
    // The keys carry the directory while the .include lines do not: a path is resolved against the
    // file that includes it, from dir/story.evs to dir/names.evh and from there to dir/more.evh.
    const std::map<std::string, std::string> files = {
        {"dir/names.evh", ".const MUM 0\n.const EGG 1\n.include \"more.evh\"\n"},
        {"dir/more.evh", ".const SKY 7\n.command glow 600 u16, str, label\n"},
    };
    AssembleOptions options;
    options.fileName = "dir/story.evs";
    options.readFile = [&](const std::string& path) -> std::optional<std::string> {
        const auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    const auto named = assemble(
        ".include \"names.evh\"\neventer \"m\"\ntop:\n    move_face EGG, SKY, 3\n    glow MUM, \"x\", top\n",
        options);
    ASSERT_FALSE(named.error) << named.error->text();
    // This is the same script with the names worked out by hand: EGG is 1, SKY is 7, and glow
    // becomes its code 600 followed by its operands as raw data. A label operand is one byte
    // holding the block number, here 0 for 'top'.
    const auto plain = assemble(
        "eventer \"m\"\ntop:\n    move_face 1, 7, 3\n    op 600\n    .u16 0\n    .str \"x\"\n    .u8 0\n");
    ASSERT_FALSE(plain.error) << plain.error->text();
    EXPECT_EQ(named.bytes, plain.bytes);
    EXPECT_EQ(named.lineMap, "evasm line map\n0 0 dir/story.evs:4\n0 8 dir/story.evs:5\n");
}

}  // namespace
}  // namespace tamago::evasm

namespace tamago::evasm {
namespace {

// Two characters as their files would hold them: egg is face 0, mum face 1.
std::vector<StoryCharacter> twoCharacters() {
    const char* strips = R"("at": [0, 0], "width": 10, "cell": 10, "cells": 3)";
    // An expression is a pair of strip numbers, eyes first and then mouth, counted from 0. With
    // three eye strips and two mouth strips, laugh as [2, 1] uses the last of both.
    const std::string egg =
        std::string(R"({"base": "story/egg_base", "eyes": {)") + strips +
        R"(, "strips": ["a", "b", "c"]}, "mouth": {)" + strips +
        R"(, "strips": ["d", "e"]}, "expressions": {"normal": [0, 0], "shock": [1, 1], "laugh": [2, 1]}})";
    const std::string mum = std::string(R"({"base": "story/mum_base", "eyes": {)") + strips +
                            R"(, "strips": ["a", "b", "c"]}, "mouth": {)" + strips +
                            R"(, "strips": ["d", "e"]}, "expressions": {"calm": [0, 0], "happy": [2, 0]}})";
    std::vector<StoryCharacter> out;
    std::string error;
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"egg", egg}, {"mum", mum}}) {
        auto c = parseCharacter(name, text, error);
        EXPECT_TRUE(c) << error;
        // A character's place in this vector is its face number. If egg failed to parse, mum would
        // move up to face 0, and later tests would fail for that reason too; the check above
        // reports the real cause first.
        if (c) out.push_back(std::move(*c));
    }
    return out;
}

AssembleOptions storyOptions() {
    AssembleOptions options;
    options.fileName = "t.evs";
    options.characters = twoCharacters();
    // Only these two names exist, and each only under its own kind. Options without this callback
    // leave resource names unchecked, which lets everyCommand pass the same made-up text for each
    // string.
    options.resourceExists = [](std::string_view kind, const std::string& name) {
        return (kind == "picture" && name == "story/kitchen") || (kind == "music" && name == "bgm01");
    };
    return options;
}

TEST(EvasmStory, NamesOfCharactersExpressionsAndResourcesAreCheckedAtTheirLine) {
    struct Case {
        const char* body;   // the body of eventer "m" (line 2 on)
        const char* error;  // "" when it assembles
    };
    // A near miss gets one suggestion, while a name close to nothing, such as 'angry', gets the
    // list of what there is. Resource names are checked inside message tags as well as in
    // operands. In on_face a character's name stands for its number, so a misspelt one is an
    // unknown name and not an unknown character.
    const Case cases[] = {
        {"    face egg, shok\n", "t.evs:2:15: 'egg' has no expression 'shok' (did you mean 'shock'?)"},
        {"    face eg, shock\n", "t.evs:2:10: no character 'eg' (did you mean 'egg'?)"},
        {"    on_face mun, 0, 0, 0\n", "t.evs:2:13: unknown name 'mun' (did you mean 'mum'?)"},
        {"    talk \"\", \"%fc:mum:angry:x\"\n",
         "t.evs:2:23: 'mum' has no expression 'angry' (there are calm, happy)"},
        {"    set_bg 1, \"story/nothing\"\n",
         "t.evs:2:15: no picture 'story/nothing' among the built resources (texture/story/nothing.png)"},
        {"    play_bgm \"bgm99\", 0\n",
         "t.evs:2:14: no music 'bgm99' among the built resources (audio/bgm99.ogg)"},
        {"    talk \"\", \"a%pb:bgm99:b\"\n",
         "t.evs:2:20: no music 'bgm99' among the built resources (audio/bgm99.ogg)"},
        // full-width punctuation an input method types
        {"    set_int 1，2\n",
         "t.evs:2:14: unexpected character '，' (U+FF0C, a full-width comma: write ',')"},
        {"    wait\xE3\x80\x80"
         "1\n",
         "t.evs:2:9: unexpected character '\xE3\x80\x80' (U+3000, a full-width space: write a space)"},
        {"    talk “a”, \"b\"\n", "t.evs:2:10: unexpected character '“' (U+201C, a curly quote: write '\"')"},
        // what exists assembles
        {"    face egg, shock\n    set_bg 1, \"story/kitchen\"\n    play_bgm \"bgm01\", 0\n    on_face mum, "
         "0, 0, 0\n",
         ""},
    };
    for (const Case& c : cases) {
        const auto r = assemble(std::string("eventer \"m\"\n") + c.body, storyOptions());
        // Success is turned into an empty string, so one comparison serves both kinds of case: an
        // error where none is expected fails, and so does a missing one.
        EXPECT_EQ(r.error ? r.error->text() : "", c.error) << c.body;
    }
}

TEST(EvasmStory, NamedExpressionsAssembleToTheirNumbers) {
    const auto named = assemble(
        "eventer \"m\"\n    face egg, shock\n    face mum, happy\n    talk \"\", "
        "\"a%fc:egg:laugh:b%fc:1:0:0:\"\n",
        storyOptions());
    ASSERT_FALSE(named.error) << named.error->text();
    // No character options are needed here, since the numbers are written out. Egg is face 0 and
    // shock is [1, 1], giving 0, 1, 1; mum is face 1 and happy is [2, 0], giving 1, 2, 0. In the
    // message egg:laugh turns into 0:2:1, and the tag already in numbers stays as it was.
    const auto plain = assemble(
        "eventer \"m\"\n    change_face 0, 1, 1\n    change_face 1, 2, 0\n    talk \"\", "
        "\"a%fc:0:2:1:b%fc:1:0:0:\"\n");
    ASSERT_FALSE(plain.error) << plain.error->text();
    EXPECT_EQ(named.bytes, plain.bytes);
}

TEST(EvasmStory, CharacterFilesAreRefusedWithTheFieldAtFault) {
    const char* ok = R"("at": [0, 0], "width": 10, "cell": 10, "cells": 3, "strips": ["a"])";
    // Despite its name this holds the mouth too, each with a single strip, so 0 is the only strip
    // number an expression may use.
    const std::string eyes = std::string(R"("eyes": {)") + ok + "}, \"mouth\": {" + ok + "}";
    // Only the first fault found is reported. The file name comes before the fields, since "{}"
    // under the name 1egg also lacks a base, and a base that climbs out with ".." gets the same
    // answer as a missing one.
    const std::string cases[][3] = {
        {"egg", "{", "not JSON"},
        {"1egg", "{}", "a character's file name is its name in scripts: letters, digits and _, not \"1egg\""},
        {"egg", "{" + eyes + R"(, "expressions": {"a": [0, 0]}})", "\"base\" must name the base picture"},
        {"egg", R"({"base": "../x", )" + eyes + R"(, "expressions": {"a": [0, 0]}})",
         "\"base\" must name the base picture"},
        {"egg", R"({"base": "x", "eyes": {"at": [0], "strips": ["a"]}})", "\"eyes\": \"at\" must be [x, y]"},
        {"egg", R"({"base": "x", )" + eyes + R"(, "expressions": {"a": [1, 0]}})",
         "\"expressions\": \"a\" names a strip the character does not have (1 eye and 1 mouth strips, "
         "counted "
         "from 0)"},
        {"egg", R"({"base": "x", )" + eyes + R"(, "expressions": {}})",
         "\"expressions\" must name at least one expression"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseCharacter(c[0], c[1], error)) << c[1];
        EXPECT_EQ(error, c[2]) << c[1];
    }
}

TEST(EvasmStory, AMessageLongerThanItsWindowIsWarnedAtItsLine) {
    struct Case {
        const char* body;
        std::vector<std::string> warnings;
    };
    const std::string tail =
        " rows between two waits; the window shows 3 (it stops for a tap when full: put %w where a page "
        "should end)";
    // The rows of one page are what counts. The first message has four %r and so five rows; with
    // %w in place of the third it becomes pages of three and two. Thirteen full-width characters
    // at four to a row wrap to four rows. The message full of tags comes to exactly three: four
    // kana, eight half-width letters, and %%.
    const Case cases[] = {
        {"    talk \"\", \"いち%rに%rさん%rよん%rご\"\n",
         {"t.evs:2:14: warning: this message runs to 5" + tail}},
        {"    talk \"\", \"いち%rに%rさん%wよん%rご\"\n", {}},  // a wait between: two pages that fit
        // Rows wrap at 4 full-width characters (8 half-width); tags take no room.
        {"    talk \"\", \"あいうえおかきくけこさしす\"\n",
         {"t.evs:2:14: warning: this message runs to 4" + tail}},
        {"    talk \"\", \"%is:3:あいう%ie%fc:1:0:0:え%rabcdefgh%r%ps:3:%%\"\n", {}},
        // talk_row gives the window more rows from there on.
        {"    talk_row 5\n    talk \"\", \"いち%rに%rさん%rよん%rご\"\n", {}},
    };
    AssembleOptions options;
    options.fileName = "t.evs";
    options.windowRows = 3;
    options.windowColumns = 4;
    for (const Case& c : cases) {
        const auto r = assemble(std::string("eventer \"m\"\n") + c.body, options);
        ASSERT_FALSE(r.error) << r.error->text();
        std::vector<std::string> got;
        for (const auto& w : r.warnings) got.push_back(w.text());
        EXPECT_EQ(got, c.warnings) << c.body;
    }
}

TEST(EvasmStory, LintWarnsOfWhatCanNeverMatter) {
    struct Case {
        const char* source;
        std::vector<std::string> warnings;
    };
    // A stretch of dead commands is reported once, at its first, so 'wait 2' adds nothing. Each
    // select case is built to have one fault only: the first has three branches for its three
    // items but a grid of 1 x 2, the second a grid of 3 x 1 that fits but only two branches. Both
    // are reported at column 1, a dead command at the column where it starts.
    const Case cases[] = {
        {"eventer \"m\"\n    finish\n    wait 1\n    wait 2\n",
         {"t.evs:3:5: warning: 'wait' can never run (no label leads here)"}},
        {"eventer \"m\"\n    jump b, 0\n    null\nb:\n    finish\n",
         {"t.evs:3:5: warning: 'null' can never run (no label leads here)"}},
        {"eventer \"m\"\n    jump b, 3\n    null\nb:\n    finish\n", {}},  // a jump on a flag falls through
        {"eventer \"m\"\nunused:\n    finish\n", {"t.evs:2:1: warning: label 'unused' is never used"}},
        {".const SPARE 3\n.const USED 1\neventer \"m\"\n    wait USED\n",
         {"t.evs:1:8: warning: constant 'SPARE' is never used"}},
        {"eventer \"m\"\n    select 0, 0, 0, 0, 0, 100, 1, 2, [\"a\", \"b\", \"c\"], []\n    check_number "
         "[a, "
         "b, c]\na:\nb:\nc:\n",
         {"t.evs:2:1: warning: 3 items do not fit 1 rows x 2 columns"}},
        {"eventer \"m\"\n    select 0, 0, 0, 0, 0, 100, 3, 1, [\"a\", \"b\", \"c\"], []\n    check_number "
         "[a, b]\na:\nb:\n",
         {"t.evs:3:1: warning: check_number has 2 branches for the 3 choices of the select before it"}},
    };
    AssembleOptions options;
    options.fileName = "t.evs";
    for (const Case& c : cases) {
        const auto r = assemble(c.source, options);
        // Lint findings are warnings and do not stop the assembly, so an error here means that the
        // case's source is itself wrong.
        ASSERT_FALSE(r.error) << r.error->text();
        std::vector<std::string> got;
        for (const auto& w : r.warnings) got.push_back(w.text());
        EXPECT_EQ(got, c.warnings) << c.source;
    }
}

}  // namespace
}  // namespace tamago::evasm
