// The event-script text form and its assembler and disassembler.
//
// Text form (UTF-8; `;` starts a comment):
//   eventer "name"          starts an eventer (names are UTF-8, stored as Shift-JIS)
//   label:                  a block: its number is its place among the eventer's labels
//   mnemonic a, b, ...      one command; operands are integers, "strings", labels and [lists]
//   .blocks a, b, 12        optional block order (labels or raw code offsets), first in an eventer
//   op 600                  a command code the table does not know, followed by data directives:
//   .u8 / .u16 / .i16 / .i32 values, .str "text", .bytes 0a ff ...
//   .const NAME 12          a named number, usable wherever a number is
//   .include "names.evh"    reads another file here (constants, commands), found beside this one
//   .command glow 600 u16, str   a scene's own command: name, code, operand types (u8 u16 i16 i32
//                           str label), then used like the built-in ones
// Texts are any Unicode: characters Shift-JIS lacks are written as "&#xHHHH;" references, which the
// interpreter reads back as the characters. Message markup in `talk` is checked as it is assembled.
// The file is laid out as the interpreter reads it: count, names, index, then the records in order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/script/QabExLib_Characters.h"

namespace tamago::evasm {

struct Diagnostic {
    int line = 0;
    int column = 0;
    std::string message;
    std::string file;  // the file it is in; "" for a source given without a name
    // "file:line:column: message" ("line:column: message" without a file name)
    std::string text() const;
};

struct AssembleOptions {
    // The source's name, for diagnostics, the line map and finding included files beside it.
    std::string fileName;
    // Reads an included file by path; none when it cannot. Without it `.include` is refused.
    std::function<std::optional<std::string>(const std::string& path)> readFile;
    // The story's characters (face number = place in the list): their names stand for their face
    // numbers, `face egg, shock` sets a named expression, and `%fc:egg:shock:` does in a message.
    std::vector<StoryCharacter> characters;
    // Whether a built resource exists: kind "picture" (a background or face picture, as
    // createResIDImage names it) or "music" (as play_bgm names it). Without it nothing is checked.
    std::function<bool(std::string_view kind, const std::string& name)> resourceExists;
    // The message window the scene shows texts in: rows, and full-width characters a row holds (a
    // half-width one counts half). A text with more rows between two waits than the window has is
    // warned about (the window stops for a tap by itself when full); `talk_row N` in the script
    // changes the rows from there on. 0 rows: not checked.
    int windowRows = 0, windowColumns = 0;
};

// The characters of a folder (every *.json in it, in the order of the file names); the error names
// the file. An empty folder name gives no characters.
std::optional<std::vector<StoryCharacter>> loadCharacterFolder(const std::string& folder, std::string& error);
// The packed list of a folder's characters (bin/story_characters.json).
std::optional<std::string> packCharacterFolder(const std::string& folder, std::string& error);
// A resource check on a resources folder as the build lays it out (texture/..., audio/...).
std::function<bool(std::string_view, const std::string&)> resourcesIn(const std::string& folder);
// The names of `candidates` closest to `name` by spelling (for "did you mean"), best first.
std::vector<std::string> closestNames(std::string_view name, const std::vector<std::string>& candidates);

struct AssembleResult {
    std::vector<uint8_t> bytes;
    std::optional<Diagnostic> error;
    // Texts the target encoding changes, and the like: the file is written all the same.
    std::vector<Diagnostic> warnings;
    // Which code offset of which eventer came from which source line (format below).
    std::string lineMap;
    // Every file read: the source (its fileName) and what it included, for a watch on them.
    std::vector<std::string> files;
};

AssembleResult assemble(std::string_view source, const AssembleOptions& options = {});

// The line map written beside an event file ("<file>.map"): a first line "evasm line map", then one
// line per command, "<eventer index> <code offset> <file>:<line>", in code order per eventer.

struct DisassembleResult {
    std::string text;
    std::string error;  // "" on success
};

DisassembleResult disassemble(const std::vector<uint8_t>& bytes);

}  // namespace tamago::evasm
