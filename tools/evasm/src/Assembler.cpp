// The assembler: event-script text to the byte layout the interpreter reads.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "lib/script/QabLib_Message.h"
#include "lib/script/Utf16.h"
#include "tools/evasm/src/Commands.h"
#include "tools/evasm/src/Evasm.h"
#include "tools/evasm/src/Sjis.h"

namespace tamago::evasm {

// Gives file:line:column: message, such as 'a.evs:3:7: ...'. Without a file name the text starts
// at the line number, with no stray colon.
std::string Diagnostic::text() const {
    return (file.empty() ? "" : file + ":") + std::to_string(line) + ":" + std::to_string(column) + ": " +
           message;
}

namespace {

// Thrown to abandon the whole assembly at the first error. parseSource catches it only to add the
// file name and throws it on; assemble turns it into the result's error.
struct Failure {
    Diagnostic d;
};

[[noreturn]] void failAt(int line, int column, std::string message) {
    throw Failure{{line, column, std::move(message), {}}};
}

// For errors found in layout, after parsing has ended. The caller must give the file it stored
// with the entry, since no parseSource is left on the stack to supply one.
[[noreturn]] void failIn(const std::string& file, int line, int column, std::string message) {
    throw Failure{{line, column, std::move(message), file}};
}

// ---------------------------------------------------------------------------------------------
// Tokens of one line
// ---------------------------------------------------------------------------------------------

enum class Tok { Ident, Int, Str, Comma, Open, Close, Colon };

// Owns a copy of its text, so a token may outlive the source line it came from. A string's text
// has its escapes already resolved; a number's text keeps the spelling, which error messages
// quote.
struct Token {
    Tok kind;
    int column;
    std::string text;   // identifier, or the string's UTF-8 contents
    int64_t value = 0;  // integers
};

// Columns count characters, not bytes.
int columnOf(std::string_view line, size_t at) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. In 'あb' the b is
    // at byte 3 and in column 2, since only the first of the three bytes before it counts.
    int col = 1;
    for (size_t i = 0; i < at && i < line.size(); ++i)
        if ((static_cast<uint8_t>(line[i]) & 0xC0) != 0x80) ++col;
    return col;
}

// The one-character tokens.
std::optional<Tok> punctuation(char c) {
    switch (c) {
        case ',':
            return Tok::Comma;
        case '[':
            return Tok::Open;
        case ']':
            return Tok::Close;
        case ':':
            return Tok::Colon;
        default:
            return std::nullopt;
    }
}

// The character at the start of `rest` as the writer sees it, with what was meant when an input
// method typed a full-width form of the text form's punctuation.
std::string unexpectedCharacter(std::string_view rest) {
    const auto c0 = static_cast<uint8_t>(rest[0]);
    // The lead byte tells the length: 110xxxxx is 2 bytes, 1110xxxx is 3, 11110xxx is 4. A
    // continuation byte or an invalid lead gives 1 as well, and together with a value of 0x80 or
    // more that marks a byte that is not UTF-8.
    const size_t n = c0 < 0x80 ? 1 : (c0 >> 5) == 0x6 ? 2 : (c0 >> 4) == 0xE ? 3 : (c0 >> 3) == 0x1E ? 4 : 1;
    if (n == 1 && c0 >= 0x80)
        return "a byte that is not UTF-8 (0x" + std::string(1, "0123456789abcdef"[c0 >> 4]) +
               std::string(1, "0123456789abcdef"[c0 & 15]) + ")";
    const std::string ch(rest.substr(0, std::min(n, rest.size())));
    const std::u16string u = toUtf16(ch);
    struct Meant {
        char16_t wide;
        const char* name;
        const char* meant;
    };
    static constexpr Meant kMeant[] = {
        {u'\uFF0C', "full-width comma", "','"},
        {u'\u3001', "ideographic comma", "','"},
        {u'\u3000', "full-width space", "a space"},
        {u'\u201C', "curly quote", "'\"'"},
        {u'\u201D', "curly quote", "'\"'"},
        {u'\uFF02', "full-width quote", "'\"'"},
        {u'\uFF1A', "full-width colon", "':'"},
        {u'\uFF1B', "full-width semicolon", "';'"},
        {u'\uFF3B', "full-width bracket", "'['"},
        {u'\uFF3D', "full-width bracket", "']'"},
        {u'\u300C', "corner bracket", "'\"' around a text"},
        {u'\u300D', "corner bracket", "'\"' around a text"},
    };
    std::string out = "unexpected character '" + ch + "'";
    // Only a character outside ASCII that fits one UTF-16 unit gets its code point and hint. A
    // full-width comma, for example, adds (U+FF0C, a full-width comma: write ','). One outside the
    // BMP is just quoted.
    if (u.size() == 1 && c0 >= 0x80) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", unsigned(u[0]));
        out += std::string(" (U+") + hex;
        for (const Meant& m : kMeant)
            if (m.wide == u[0]) out += std::string(", a ") + m.name + ": write " + m.meant;
        out += ")";
    }
    return out;
}

// Splits one line into tokens, or fails at the first character that starts none. An empty result
// means a blank line or a comment. The caller has cut the line feed off; a carriage return counts
// as a blank, so CRLF files work.
std::vector<Token> lex(std::string_view line, int lineNo) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        const int col = columnOf(line, i);
        if (c == ';') break;
        // After .bytes, digits must be read as pairs: the usual number rule would refuse 0A as a
        // malformed number and take 10 as ten. Testing the token before works after a label too,
        // as in 'x: .bytes 0A'.
        const bool hexMode = !out.empty() && out.back().kind == Tok::Ident && out.back().text == ".bytes";
        if (hexMode && c != ' ' && c != '\t' && c != '\r') {
            // Raw bytes: the rest of the line is pairs of hex digits.
            while (i < line.size() && line[i] != ';') {
                if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
                    ++i;
                    continue;
                }
                if (i + 1 >= line.size() || !std::isxdigit(static_cast<unsigned char>(line[i])) ||
                    !std::isxdigit(static_cast<unsigned char>(line[i + 1])))
                    failAt(lineNo, columnOf(line, i), "expected two hex digits");
                out.push_back({Tok::Int, columnOf(line, i), std::string(line.substr(i, 2)),
                               std::stoll(std::string(line.substr(i, 2)), nullptr, 16)});
                i += 2;
            }
            break;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (const std::optional<Tok> p = punctuation(c)) {
            out.push_back({*p, col, std::string(1, c)});
            ++i;
        } else if (c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (d != '\\') {
                    text += d;
                    ++i;
                    continue;
                }
                if (i + 1 >= line.size()) break;
                const char e = line[i + 1];
                i += 2;
                if (e == 'n')
                    text += '\n';
                else if (e == 't')
                    text += '\t';
                else if (e == '\\' || e == '"')
                    text += e;
                else if (e == 'x' && i + 2 <= line.size() &&
                         std::isxdigit(static_cast<unsigned char>(line[i])) &&
                         std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
                    const int v = std::stoi(std::string(line.substr(i, 2)), nullptr, 16);
                    if (v >= 0x80)
                        failAt(lineNo, columnOf(line, i - 2), "\\x escapes stand for ASCII only (00-7f)");
                    text += static_cast<char>(v);
                    i += 2;
                } else {
                    failAt(lineNo, columnOf(line, i - 2), std::string("unknown escape \\") + e);
                }
            }
            if (!closed) failAt(lineNo, col, "string is not closed");
            out.push_back({Tok::Str, col, std::move(text)});
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            // The minus belongs to the number, so '-' alone has no digits and is malformed. The
            // digit loop stops at the first character outside the base, and a letter, digit or
            // underscore right there is an error: 12ab is not read as 12 and a name.
            size_t j = i + (c == '-' ? 1 : 0);
            int base = 10;
            if (j + 1 < line.size() && line[j] == '0' && (line[j + 1] == 'x' || line[j + 1] == 'X')) {
                base = 16;
                j += 2;
            }
            const size_t digits = j;
            while (j < line.size() && std::isxdigit(static_cast<unsigned char>(line[j])) &&
                   (base == 16 || std::isdigit(static_cast<unsigned char>(line[j]))))
                ++j;
            if (j == digits ||
                (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')))
                failAt(lineNo, col, "malformed number");
            // Twelve digits fit 64 bits in either base, so stoll cannot throw. The real limits
            // depend on the operand and are checked in LineParser::integer. Leading zeros count
            // towards the twelve.
            if (j - digits > 12) failAt(lineNo, col, "number out of range");
            int64_t v = std::stoll(std::string(line.substr(digits, j - digits)), nullptr, base);
            if (c == '-') v = -v;
            out.push_back({Tok::Int, col, std::string(line.substr(i, j - i)), v});
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
            // A dot is accepted only as the first character, which is how directives such as
            // .const become names. The code that defines labels and constants refuses such names.
            size_t j = i + 1;
            while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_'))
                ++j;
            out.push_back({Tok::Ident, col, std::string(line.substr(i, j - i))});
            i = j;
        } else {
            failAt(lineNo, col, unexpectedCharacter(line.substr(i)));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Eventers being assembled
// ---------------------------------------------------------------------------------------------

struct Fixup {
    // Index in the eventer's code of the one byte that holds the block number; layout overwrites
    // it for a label and leaves it for a number, which it only checks.
    size_t at;
    std::string label;  // empty for a block given by number
    int line, column;
    std::string file;
    int64_t number = 0;
};

struct BlockEntry {
    std::string label;  // empty for a raw offset
    int64_t offset = 0;
    int line = 0, column = 0;
    std::string file;
};

// A start of an eventer of this file (file operand ""), checked once every eventer is known.
struct EventerRef {
    std::string name;  // UTF-8
    int line, column;
    std::string file;
};

// One command's start: the offset counts from the first byte of the eventer's code, not of its
// record or of the file, so the block table in front is not included.
struct MapEntry {
    size_t offset;
    std::string file;
    int line;
};

// One eventer under construction. The code grows as lines are parsed while labels only record
// offsets in it; block numbers exist once layout has seen the entire eventer. Both spellings of
// the name are kept because the file stores Shift-JIS and start commands are matched in UTF-8.
struct Eventer {
    std::string name;      // Shift-JIS
    std::string utf8Name;  // as written
    int line = 0;
    std::string file;
    std::vector<MapEntry> map;
    std::vector<uint8_t> code;
    std::vector<BlockEntry> declared;  // .blocks
    std::vector<std::string> defined;  // labels in the order they appear
    std::map<std::string, size_t> labels;
    std::vector<Fixup> fixups;
    // For the lint: where each label was defined, the code size at the last label, whether the
    // command before cannot be followed, where the command being assembled starts, and the item
    // count of the last select (-1 before any).
    std::vector<std::pair<std::string, std::pair<std::string, int>>> labelLines;
    size_t labelAt = 0;
    bool endsFlow = false;
    size_t lastCommandAt = 0;
    int64_t lastSelectItems = -1;
};

// "; did you mean 'x'?" (or "; names: a, b" for a short list), "" when nothing is close.
std::string didYouMean(std::string_view name, const std::vector<std::string>& known) {
    const auto close = closestNames(name, known);
    if (!close.empty()) {
        std::string s = " (did you mean '" + close[0] + "'";
        for (size_t i = 1; i < close.size() && i < 3; ++i) s += " or '" + close[i] + "'";
        return s + "?)";
    }
    if (!known.empty() && known.size() <= 12) {
        std::string s = " (there are";
        for (size_t i = 0; i < known.size(); ++i) s += (i ? ", " : " ") + known[i];
        return s + ")";
    }
    return "";
}

// A cursor over the tokens of one line. A step that must find something consumes it or throws at
// the column where it stood, so callers need no error checks, and they call end() to refuse
// leftovers. References it returns point into its own list and are valid as long as it lives.
class LineParser {
  public:
    LineParser(std::vector<Token> toks, int line, int endColumn, const std::map<std::string, int64_t>* names)
        : toks_(std::move(toks)), line_(line), endColumn_(endColumn), names_(names) {}

    bool atEnd() const { return at_ >= toks_.size(); }
    const Token& peek() const { return toks_[at_]; }
    int column() const { return atEnd() ? endColumn_ : peek().column; }

    const Token& take(Tok kind, const char* what) {
        if (atEnd() || peek().kind != kind) failAt(line_, column(), std::string("expected ") + what);
        return toks_[at_++];
    }
    bool accept(Tok kind) {
        if (!atEnd() && peek().kind == kind) {
            ++at_;
            return true;
        }
        return false;
    }
    void comma() { take(Tok::Comma, "','"); }
    void end() {
        if (!atEnd()) failAt(line_, column(), "unexpected '" + peek().text + "' after the operands");
    }
    // A number, or the name of a constant.
    int64_t integer(int64_t lo, int64_t hi, const char* what) {
        // Names are looked up when the operand is read, so a constant must be defined above its
        // first use. The lookup is noted in used_, from which lint learns which constants are
        // unused. The range check is the same as for a literal, but the message shows both the
        // name and its value.
        if (!atEnd() && peek().kind == Tok::Ident && names_) {
            const Token& t = toks_[at_++];
            const auto it = names_->find(t.text);
            if (it == names_->end()) {
                std::vector<std::string> known;
                for (const auto& [k, v] : *names_) known.push_back(k);
                failAt(line_, t.column, "unknown name '" + t.text + "'" + didYouMean(t.text, known));
            }
            if (used_) used_->insert(t.text);
            if (it->second < lo || it->second > hi)
                failAt(line_, t.column,
                       std::string(what) + " " + t.text + " (" + std::to_string(it->second) +
                           ") out of range " + std::to_string(lo) + ".." + std::to_string(hi));
            return it->second;
        }
        const Token& t = take(Tok::Int, what);
        if (t.value < lo || t.value > hi)
            failAt(line_, t.column,
                   std::string(what) + " " + t.text + " out of range " + std::to_string(lo) + ".." +
                       std::to_string(hi));
        return t.value;
    }
    int line() const { return line_; }

  private:
    std::vector<Token> toks_;
    size_t at_ = 0;
    int line_;
    int endColumn_;
    // Borrowed from the Assembler, whose map lives longer than the parser of a line. When null,
    // only literals are accepted.
    const std::map<std::string, int64_t>* names_;

  public:
    std::set<std::string>* used_ = nullptr;  // names looked up
};

// Writes the low bytes of v, highest first: 300 in two bytes is 01 2C. The cast makes negative
// values two's complement, so -2 gives FF FE. Nothing is range-checked here; callers do that
// before.
void put(std::vector<uint8_t>& out, int64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
}

// Value ranges the interpreter gives some operands beyond their type: (command, operand index).
struct OperandRange {
    std::string_view command;
    size_t operand;
    int64_t lo, hi;
    const char* what;
};
constexpr OperandRange kRanges[] = {
    {"quake", 0, 0, 4, "shake level"},         {"fad", 0, 0, 22, "fade type"},
    {"set_bg", 0, 0, 3, "background layer"},   {"move_bg", 0, 0, 3, "background layer"},
    {"scale_bg", 0, 0, 3, "background layer"}, {"disparea_bg", 0, 0, 3, "background layer"},
    {"on_face", 1, 0, 63, "face position"},    {"move_face", 1, 0, 63, "face position"},
};

constexpr std::string_view kTelopEnd = "\xE2\x96\xA0";  // "■"

// The message window's markup: "%" and a letter, some letters with arguments ended by ":".
// Colour numbers index the window's table of 21 colours; effect, character, eye and mouth numbers
// keep their low 8 bits.
constexpr int64_t kColourMax = 20, kByteMax = 255;

// Works in two passes. parseSource feeds lines to statement, which appends bytes to the last
// eventer and records labels and fixups; layout then knows every block and eventer, patches the
// label bytes and builds the file. The state spans includes, so constants, commands and the
// current eventer carry over between files. An object serves one run.
class Assembler {
  public:
    explicit Assembler(const AssembleOptions& options) : options_(options) {}

    AssembleResult run(std::string_view source) {
        files_.push_back(options_.fileName);
        // A character's name stands for its face number.
        for (size_t i = 0; i < options_.characters.size(); ++i) {
            // The number is the character's position in the list, the same one namedExpression
            // returns, so the order of options.characters decides the bytes.
            constants_[options_.characters[i].name] = static_cast<int64_t>(i);
            characterNames_.push_back(options_.characters[i].name);
        }
        parseSource(source, options_.fileName, 0);
        lint();
        AssembleResult r;
        r.files = files_;
        r.bytes = layout();
        r.warnings = std::move(warnings_);
        r.lineMap = lineMap();
        return r;
    }

  private:
    // Parses one file line by line and is entered again through .include, with depth 0 for the
    // main script. file_ names the file being read for fixups, warnings and relative paths, so it
    // is put back when an include ends.
    void parseSource(std::string_view source, const std::string& file, int depth) {
        int lineNo = 0;
        size_t start = 0;
        const std::string saved = file_;
        file_ = file;
        // With <= an empty source still counts as one empty line. Text ending in a line feed gets
        // an empty last line in the same way, and the break below ends the loop there.
        while (start <= source.size()) {
            size_t end = source.find('\n', start);
            if (end == std::string_view::npos) end = source.size();
            const std::string_view line = source.substr(start, end - start);
            ++lineNo;
            try {
                parseLine(line, lineNo, depth);
            } catch (Failure& f) {
                // Only an empty name is filled in, so an error inside an include keeps the
                // included file's name as it passes through the outer files.
                if (f.d.file.empty()) f.d.file = file;
                throw;
            }
            if (end == source.size()) break;
            start = end + 1;
        }
        file_ = saved;
    }

    Eventer& current(int line, int column) {
        if (eventers_.empty()) failAt(line, column, "a command before the first 'eventer'");
        return eventers_.back();
    }

    // A line is 'label:', 'label: command' or 'command'. The first word is copied and becomes a
    // label only if a colon follows, so a label may share its name with a command.
    void parseLine(std::string_view line, int lineNo, int depth) {
        auto toks = lex(line, lineNo);
        if (toks.empty()) return;
        LineParser p(std::move(toks), lineNo, columnOf(line, line.size()), &constants_);
        p.used_ = &usedNames_;
        if (p.peek().kind == Tok::Ident) {
            const Token head = p.take(Tok::Ident, "a name");
            if (p.accept(Tok::Colon)) {
                defineLabel(head, lineNo);
                if (p.atEnd()) return;
                statement(p.take(Tok::Ident, "a command"), p, depth);
            } else {
                statement(head, p, depth);
            }
        } else {
            failAt(lineNo, p.column(), "expected a command, a label or 'eventer'");
        }
    }

    // A label marks the offset of whatever comes next in the eventer; it writes no bytes. Labels
    // are local to their eventer, so two eventers may both have one called 'loop'. Clearing
    // endsFlow tells the lint that code from here on can be reached.
    void defineLabel(const Token& t, int line) {
        Eventer& e = current(line, t.column);
        if (t.text.front() == '.') failAt(line, t.column, "a label cannot start with '.'");
        if (e.labels.count(t.text)) failAt(line, t.column, "label '" + t.text + "' defined twice");
        e.labels[t.text] = e.code.size();
        e.defined.push_back(t.text);
        e.labelLines.push_back({t.text, {file_, line}});
        e.labelAt = e.code.size();
        e.endsFlow = false;
    }

    std::string sjisOf(const std::string& utf8, int line, int column) {
        auto s = utf8ToSjis(utf8);
        if (!s) failAt(line, column, "text is not UTF-8");
        for (const Substitution& sub : s->substitutions)
            warnings_.push_back(
                {line, column + 1 + charIndex(utf8, sub.at),
                 "warning: '" + sub.written + "' is stored in Shift-JIS as '" + sub.read + "'", file_});
        return std::move(s->bytes);
    }

    static int charIndex(const std::string& utf8, size_t at) {
        int n = 0;
        for (size_t i = 0; i < at && i < utf8.size(); ++i)
            if ((static_cast<uint8_t>(utf8[i]) & 0xC0) != 0x80) ++n;
        return n;
    }

    // Stores a two-byte length and then the bytes, with no terminator. The length counts Shift-JIS
    // bytes, not characters: 'あ' gives 00 02 82 A0.
    void putString(std::vector<uint8_t>& out, const Token& t, int line) {
        const std::string s = sjisOf(t.text, line, t.column);
        if (s.size() > 0xFFFF) failAt(line, t.column, "text longer than 65535 bytes");
        put(out, static_cast<int64_t>(s.size()), 2);
        out.insert(out.end(), s.begin(), s.end());
    }

    void directive(const std::string& word, const Token& head, LineParser& p, int depth) {
        const int line = p.line();
        if (word == ".const") {
            const Token& name = p.take(Tok::Ident, "the constant's name");
            if (name.text.front() == '.') failAt(line, name.column, "a name cannot start with '.'");
            // The range spans signed and unsigned 32-bit values. The name is entered only
            // afterwards, so a constant can take its value from an earlier one but not from
            // itself.
            const int64_t value = p.integer(std::numeric_limits<int32_t>::min(), 0xFFFFFFFFLL, "value");
            p.end();
            if (std::find(characterNames_.begin(), characterNames_.end(), name.text) != characterNames_.end())
                failAt(line, name.column, "'" + name.text + "' is the name of a character");
            if (constants_.count(name.text)) failAt(line, name.column, "'" + name.text + "' defined twice");
            constants_[name.text] = value;
            // Constants of included files are left out, so a shared file may define more than one
            // script uses without a warning.
            if (depth == 0) ownConstants_.push_back({name.text, line, name.column});
            return;
        }
        if (word == ".include") {
            const Token& path = p.take(Tok::Str, "the file's name");
            p.end();
            if (!options_.readFile) failAt(line, path.column, "no files can be included here");
            // Also ends an include that leads back to itself. The main script has depth 0, so
            // eight levels of includes can stand below it.
            if (depth >= 8) failAt(line, path.column, "includes nested deeper than 8");
            std::string resolved = path.text;
            if (!resolved.empty() && resolved.front() != '/') {
                // A relative path starts from the folder of the file that names it: 'common.evs'
                // inside 'ev/a.evs' becomes 'ev/common.evs'. Paths beginning with '/' are used as
                // they are.
                const size_t slash = file_.rfind('/');
                if (slash != std::string::npos) resolved = file_.substr(0, slash + 1) + resolved;
            }
            const auto text = options_.readFile(resolved);
            if (!text) failAt(line, path.column, "cannot read '" + resolved + "'");
            files_.push_back(resolved);
            parseSource(*text, resolved, depth + 1);
            return;
        }
        if (word == ".command") {
            const Token& name = p.take(Tok::Ident, "the command's name");
            if (findCommand(name.text) || own_.count(name.text))
                failAt(line, name.column, "command '" + name.text + "' is already defined");
            const int col = p.column();
            const int64_t code = p.integer(0, 65535, "command code");
            if (code < 28 || findCommand(static_cast<uint16_t>(code)))
                failAt(line, col, "code " + std::to_string(code) + " belongs to the library's commands");
            Command c{static_cast<uint16_t>(code), {}, {}};
            // The comma between types is optional: '.command foo CODE u8, str' and '.command foo
            // CODE u8 str' are the same. No types at all makes a command of just its two-byte
            // code.
            while (p.accept(Tok::Comma) || (!p.atEnd() && p.peek().kind == Tok::Ident)) {
                const Token& type = p.take(Tok::Ident, "an operand type");
                static const std::map<std::string, Operand> kTypes = {
                    {"u8", Operand::U8},   {"u16", Operand::U16}, {"i16", Operand::I16},
                    {"i32", Operand::I32}, {"str", Operand::Str}, {"label", Operand::Block}};
                const auto it = kTypes.find(type.text);
                if (it == kTypes.end())
                    failAt(line, type.column,
                           "unknown operand type '" + type.text + "' (u8 u16 i16 i32 str label)");
                c.operands.push_back(it->second);
            }
            p.end();
            own_[name.text] = std::move(c);
            return;
        }
        failAt(line, head.column, "unknown directive '" + word + "'");
    }

    // Takes one directive or command and adds its bytes to the current eventer. For a table
    // command the order is fixed: noteReachable records where it starts, then code and operands
    // are written, then afterCommand reads them back from that start.
    void statement(const Token& head, LineParser& p, int depth) {
        const int line = p.line();
        const std::string& word = head.text;
        if (word == ".const" || word == ".include" || word == ".command")
            return directive(word, head, p, depth);
        if (word == "eventer") {
            const Token& name = p.atEnd() || p.peek().kind != Tok::Ident
                                    ? p.take(Tok::Str, "the eventer's name")
                                    : p.take(Tok::Ident, "a name");
            p.end();
            // In the file each name ends with 0x0A, so a line feed inside one would split it in
            // two.
            if (name.text.find('\n') != std::string::npos)
                failAt(line, name.column, "a name cannot hold a line feed");
            if (eventers_.size() >= 255) failAt(line, head.column, "more than 255 eventers in one file");
            Eventer e;
            e.name = sjisOf(name.text, line, name.column);
            e.utf8Name = name.text;
            e.line = line;
            e.file = file_;
            eventers_.push_back(std::move(e));
            return;
        }
        Eventer& e = current(line, head.column);
        if (word == ".blocks") {
            // One .blocks per eventer, ahead of any label or byte. Its entries take the lowest
            // block numbers, and layout numbers the remaining labels after them.
            if (!e.code.empty() || !e.defined.empty() || !e.declared.empty())
                failAt(line, head.column, ".blocks must come first in its eventer");
            do {
                // A name that is a constant counts as an offset, any other name as a label, which
                // may be defined later. Raw offsets are stored as given, within the signed 16-bit
                // range.
                if (!p.atEnd() && p.peek().kind == Tok::Ident && !constants_.count(p.peek().text)) {
                    const Token& t = p.take(Tok::Ident, "a label");
                    e.declared.push_back({t.text, 0, line, t.column, file_});
                } else {
                    const int col = p.column();
                    e.declared.push_back({"", p.integer(-32768, 32767, "block offset"), line, col, file_});
                }
            } while (p.accept(Tok::Comma));
            p.end();
            return;
        }
        if (word == ".u8" || word == ".u16" || word == ".i16" || word == ".i32") {
            const int bytes = word == ".u8" ? 1 : word == ".i32" ? 4 : 2;
            const int64_t lo = word == ".i16"   ? -32768
                               : word == ".i32" ? std::numeric_limits<int32_t>::min()
                                                : 0;
            const int64_t hi = word == ".u8"    ? 255
                               : word == ".u16" ? 65535
                               : word == ".i16" ? 32767
                                                : 0xFFFFFFFFLL;
            do put(e.code, p.integer(lo, hi, "value"), bytes);
            while (p.accept(Tok::Comma));
            p.end();
            return;
        }
        if (word == ".str") {
            putString(e.code, p.take(Tok::Str, "a string"), line);
            p.end();
            return;
        }
        if (word == ".bytes") {
            if (p.atEnd()) failAt(line, p.column(), "expected two hex digits");
            while (!p.atEnd()) put(e.code, p.take(Tok::Int, "a byte").value, 1);
            return;
        }
        if (!word.empty() && word.front() == '.')
            failAt(line, head.column, "unknown directive '" + word + "'");
        // Must run before the command writes anything: it stores the current code size as the
        // command's start.
        noteReachable(e, line, head.column, word);
        e.map.push_back({e.code.size(), file_, line});
        // The short form gives way if the script has declared its own command called face with
        // .command.
        if (word == "face" && !own_.count(word)) return faceCommand(e, p);
        if (word == "op") {
            // Writes a bare code whose operands the script adds with .u8, .str and the like. It
            // returns before afterCommand, so resources and message length are not checked for it.
            put(e.code, p.integer(0, 65535, "command code"), 2);
            p.end();
            return;
        }
        const Command* cmd = findCommand(word);
        if (!cmd) {
            const auto it = own_.find(word);
            if (it != own_.end()) cmd = &it->second;
        }
        if (!cmd) failAt(line, head.column, "unknown command '" + word + "'");
        put(e.code, cmd->code, 2);
        std::vector<Token> strs;
        for (size_t i = 0; i < cmd->operands.size(); ++i) {
            if (i > 0) p.comma();
            const int col = p.column();
            const size_t before = e.code.size();
            operand(e, cmd->operands[i], p, strs, cmd->code == 22 && i == 1);
            for (const OperandRange& r : kRanges) {
                if (r.command != word || r.operand != i) continue;
                int64_t v = 0;
                // The operand is read back from its bytes as an unsigned number, so the check sees
                // a constant's value as well as a literal's. A negative one in two bytes reads as
                // large: -1 becomes 65535 and fails.
                for (size_t b = before; b < e.code.size(); ++b) v = (v << 8) | e.code[b];
                if (v < r.lo || v > r.hi)
                    failAt(line, col,
                           std::string(r.what) + " " + std::to_string(v) + " out of range " +
                               std::to_string(r.lo) + ".." + std::to_string(r.hi));
            }
        }
        p.end();
        afterCommand(e, *cmd, strs, line);
        // The target may be defined further down, so it is only noted here; layout looks it up.
        // With a file name in the first string nothing is noted.
        if ((cmd->code == 6 || cmd->code == 7 || cmd->code == 8) && strs.size() == 2 && strs[0].text.empty())
            starts_.push_back({strs[1].text, line, strs[1].column, file_});
    }

    // The markup of a message text, as the adventure message window reads it. Returns the text with
    // character and expression names of "%fc" made numbers.
    std::string checkMarkup(const Token& t, int line) {
        // out receives the original text only in pieces, around names that were rewritten; copied
        // marks how far it has been taken over. Working in UTF-16 makes each tag letter one unit.
        std::u16string out;
        const std::u16string text = toUtf16(t.text);
        // Columns: the opening quote, then one per character (UTF-16 units of the BMP).
        auto colOf = [&](size_t i) { return t.column + 1 + charIndex(t.text, utf8Offset(t.text, i)); };
        auto cutOff = [&](size_t at) {
            failAt(line, colOf(at), "markup tag cut off at the end of the text");
        };
        // The decimal number up to ":" starting at `i`; moves `i` behind the ":".
        auto number = [&](size_t& i, size_t tagAt, int64_t max, const char* what) {
            // The search starts one past i, so a colon standing right at i is taken as part of the
            // number and refused: an empty number ends in an error, not in 0.
            const size_t colon = text.find(u':', i + 1);
            if (i >= text.size() || colon == std::u16string::npos) cutOff(tagAt);
            const std::u16string_view digits = std::u16string_view(text).substr(i, colon - i);
            int64_t v = 0;
            bool ok = !digits.empty() && digits.size() <= 9;
            for (char16_t c : digits) {
                if (c < u'0' || c > u'9') ok = false;
                v = v * 10 + (c - u'0');
            }
            if (!ok) failAt(line, colOf(i), std::string(what) + " is not a number");
            if (v > max)
                failAt(
                    line, colOf(i),
                    std::string(what) + " " + std::to_string(v) + " out of range 0.." + std::to_string(max));
            i = colon + 1;
        };
        size_t copied = 0;
        // No increment here: i moves past one plain character or past a whole tag, so '%%' is
        // consumed as a pair and its second '%' starts no tag.
        for (size_t i = 0; i < text.size();) {
            if (text[i] != u'%') {
                ++i;
                continue;
            }
            const size_t at = i;
            if (i + 1 >= text.size()) cutOff(at);
            const char16_t letter = text[i + 1];
            i += 2;
            auto second = [&]() -> char16_t {
                if (i >= text.size()) cutOff(at);
                return text[i++];
            };
            switch (letter) {
                case u'r':
                case u'w':
                case u'c':
                case u'k':
                case u'F':
                case u'S':
                case u'h':
                case u'%':
                    break;
                // '%is' takes a separator, a colour and ':', as in '%is:5:'; '%ie' stands alone.
                // The separator may be any character, since it is skipped unread.
                case u'i': {
                    const char16_t k = second();
                    if (k == u's') {
                        if (i >= text.size()) cutOff(at);
                        ++i;  // the separator
                        number(i, at, kColourMax, "colour");
                    } else if (k != u'e') {
                        failAt(line, colOf(at),
                               "unknown markup tag '%i" + toUtf8(std::u16string(1, k)) + "'");
                    }
                    break;
                }
                case u'v': {
                    const char16_t k = second();
                    if (k != u's' && k != u'e')
                        failAt(line, colOf(at),
                               "unknown markup tag '%v" + toUtf8(std::u16string(1, k)) + "'");
                    break;
                }
                case u'p': {
                    const char16_t k = second();
                    if (i >= text.size()) cutOff(at);
                    ++i;
                    if (k == u's') {
                        number(i, at, kByteMax, "effect number");
                    } else if (k == u'b') {
                        const size_t colon = text.find(u':', i + 1);
                        if (i >= text.size() || colon == std::u16string::npos) cutOff(at);
                        checkResource("music", toUtf8(text.substr(i, colon - i)), line, colOf(i));
                        i = colon + 1;
                    } else {
                        failAt(line, colOf(at),
                               "unknown markup tag '%p" + toUtf8(std::u16string(1, k)) + "'");
                    }
                    break;
                }
                case u'f': {
                    const char16_t k = second();
                    if (k != u'c')
                        failAt(line, colOf(at),
                               "unknown markup tag '%f" + toUtf8(std::u16string(1, k)) + "'");
                    if (i >= text.size()) cutOff(at);
                    ++i;
                    // The first character decides between the two forms: a digit means three
                    // numbers, anything else a character's name and an expression's name.
                    if (i < text.size() && !(text[i] >= u'0' && text[i] <= u'9')) {
                        // "%fc:egg:shock:" names the character and its expression.
                        const size_t start = i;
                        const size_t c1 = text.find(u':', i);
                        if (c1 == std::u16string::npos) cutOff(at);
                        const size_t c2 = text.find(u':', c1 + 1);
                        if (c2 == std::u16string::npos) cutOff(at);
                        // If egg is character 2 and shock has eye 1 and mouth 3, '%fc:egg:shock:'
                        // becomes '%fc:2:1:3:'. The part before 'egg' is copied first, and copied
                        // then skips to just behind the second name's colon.
                        const auto [face, eye, mouth] =
                            namedExpression(toUtf8(text.substr(i, c1 - i)), colOf(i),
                                            toUtf8(text.substr(c1 + 1, c2 - c1 - 1)), colOf(c1 + 1), line);
                        out += text.substr(copied, start - copied);
                        out += toUtf16(std::to_string(face) + ":" + std::to_string(eye) + ":" +
                                       std::to_string(mouth) + ":");
                        copied = i = c2 + 1;
                        break;
                    }
                    number(i, at, kByteMax, "character");
                    number(i, at, kByteMax, "eye");
                    number(i, at, kByteMax, "mouth");
                    break;
                }
                default:
                    failAt(line, colOf(at),
                           "unknown markup tag '%" + toUtf8(std::u16string(1, letter)) + "'");
            }
        }
        out += text.substr(copied);
        return toUtf8(out);
    }

    // (face, eye, mouth) of a character's named expression; refused with the names that exist.
    std::array<int64_t, 3> namedExpression(const std::string& who, int whoColumn, const std::string& what,
                                           int whatColumn, int line) {
        // The face number is the position in options_.characters, which makes it agree with the
        // constant of the same name. Eye and mouth come from the expression's first and second
        // entry.
        const auto& chars = options_.characters;
        const auto c =
            std::find_if(chars.begin(), chars.end(), [&](const auto& ch) { return ch.name == who; });
        if (c == chars.end())
            failAt(line, whoColumn,
                   chars.empty() ? "no characters are known here (evasm --characters DIR)"
                                 : "no character '" + who + "'" + didYouMean(who, characterNames_));
        const auto ex = c->expression(what);
        if (!ex) {
            std::vector<std::string> names;
            for (const auto& [k, v] : c->expressions) names.push_back(k);
            failAt(line, whatColumn,
                   "'" + who + "' has no expression '" + what + "'" + didYouMean(what, names));
        }
        usedNames_.insert(who);
        return {static_cast<int64_t>(c - chars.begin()), (*ex)[0], (*ex)[1]};
    }

    // `face egg, shock`: change_face with the expression's eye and mouth.
    void faceCommand(Eventer& e, LineParser& p) {
        const Token who = p.take(Tok::Ident, "a character's name");
        p.comma();
        const Token what = p.take(Tok::Ident, "an expression's name");
        p.end();
        const auto [face, eye, mouth] =
            namedExpression(who.text, who.column, what.text, what.column, p.line());
        // The result is eight bytes, the code and three two-byte operands: face 2, eye 1 and mouth
        // 3 give 02 14 00 02 00 01 00 03. It bypasses afterCommand, so the lint does not look at
        // these operands.
        put(e.code, 532, 2);
        put(e.code, face, 2);
        put(e.code, eye, 2);
        put(e.code, mouth, 2);
    }

    // Rows of a message between its waits, as the window lays them out (tags take no room).
    void checkFit(const std::string& utf8, int line, int column) {
        // Rows set by a command in the script win over those from the options. Zero or less in the
        // chosen value turns the check off.
        const int64_t rows = rows_ >= 0 ? rows_ : options_.windowRows;
        if (rows <= 0) return;
        const std::u16string text = toUtf16(utf8);
        const double width = options_.windowColumns;
        // used is the row being filled since the last wait or clear, most the highest it has
        // reached. Columns count full-width characters, with half a column for ASCII.
        int64_t used = 1, most = 1;
        double col = 0;
        auto skipPast = [&](size_t& i, int colons) {
            for (; i < text.size() && colons > 0; ++i)
                if (text[i] == u':') --colons;
        };
        auto place = [&](char16_t c) {
            // With 16 columns, 32 ASCII characters fill a row and the 33rd starts the next: 16 +
            // 0.5 exceeds the width, so used goes up and col restarts at 0. Without a width only
            // %r starts a row.
            const double w = c < 0x80 ? 0.5 : 1;
            // A closing mark hangs past the row's end, as the window lays it out.
            if (width > 0 && col + w > width + 1e-9 && !QabLib_Message::neverStartsARow(c)) ++used, col = 0;
            col += w;
            most = std::max(most, used);
        };
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c == u'%' && i + 1 < text.size()) {
                const char16_t k = text[++i];
                const char16_t k2 = i + 1 < text.size() ? text[i + 1] : u'\0';
                if (k == u'r') {
                    ++used, col = 0;
                } else if (k == u'w') {
                    // The next %r makes it 1. With 3 rows, 'A%rB%rC%wD%rE' stays at 3 and gives no
                    // warning; without the %w it would reach 4.
                    used = 0;  // what is on show has been read; the rows after it count
                } else if (k == u'c') {
                    used = 1, col = 0;
                } else if ((k == u'i' || k == u'p') && (k2 == u's' || k2 == u'b')) {
                    i += 3;  // letter, separator, then up to ':'
                    skipPast(i, 1);
                    --i;
                } else if (k == u'f' && k2 == u'c') {
                    // Three colons end the face, eye and mouth. This relies on checkMarkup having
                    // run first, which has replaced two names by three numbers.
                    i += 3;
                    skipPast(i, 3);
                    --i;
                } else if (k == u'%') {
                    place(u'%');
                } else if (k == u'i' || k == u'v') {
                    ++i;
                }
                most = std::max(most, used);
                continue;
            }
            place(c);
        }
        if (most > rows)
            warnings_.push_back({line, column,
                                 "warning: this message runs to " + std::to_string(most) +
                                     " rows between two waits; the window shows " + std::to_string(rows) +
                                     " (it stops for a tap when full: put %w where a page should end)",
                                 file_});
    }

    void checkResource(std::string_view kind, const std::string& name, int line, int column) {
        if (!options_.resourceExists || name.empty() || options_.resourceExists(kind, name)) return;
        failAt(line, column,
               std::string(kind == "music" ? "no music '" : "no picture '") + name +
                   "' among the built resources" +
                   (kind == "music" ? " (audio/" + name + ".ogg)" : " (texture/" + name + ".png)"));
    }

    // What a command tells beyond its bytes: resources it names, and what the lint looks at.
    void afterCommand(Eventer& e, const Command& cmd, const std::vector<Token>& strs, int line) {
        // The two bytes behind the command code are the new row count, highest byte first. It
        // holds for later messages in source order, across eventers and included files, until the
        // command appears again.
        if (cmd.code == 512)
            rows_ = (int64_t{e.code[e.lastCommandAt + 2]} << 8) | e.code[e.lastCommandAt + 3];
        if (cmd.code == 22 && strs.size() == 2) checkFit(strs[1].text, line, strs[1].column);
        if (cmd.code == 523 && strs.size() == 1) checkResource("picture", strs[0].text, line, strs[0].column);
        if (cmd.code == 505 && strs.size() == 1) checkResource("music", strs[0].text, line, strs[0].column);
        if (cmd.code == 23) {  // select: list, style, cancel, x, y, width, rows, columns, items, extra
            // at is the first operand byte; nine bytes come before rows. For 3 rows and 2 columns,
            // 7 items are more than the 6 places and give a warning.
            const size_t at = e.lastCommandAt + 2;
            const int64_t rows = e.code[at + 9], columns = e.code[at + 10];
            const int64_t items = e.code[at + 11];
            if (items > rows * columns)
                warnings_.push_back({line, 1,
                                     "warning: " + std::to_string(items) + " items do not fit " +
                                         std::to_string(rows) + " rows x " + std::to_string(columns) +
                                         " columns",
                                     file_});
            e.lastSelectItems = items;
        }
        if (cmd.code == 5 && e.lastSelectItems >= 0) {  // check_number after a select
            const int64_t branches =
                (int64_t{e.code[e.lastCommandAt + 2]} << 8) | e.code[e.lastCommandAt + 3];
            if (branches < e.lastSelectItems)
                warnings_.push_back({line, 1,
                                     "warning: check_number has " + std::to_string(branches) +
                                         " branches for the " + std::to_string(e.lastSelectItems) +
                                         " choices of the select before it",
                                     file_});
        }
        // Commands after which the next one runs only if a label leads to it.
        const std::string_view n = cmd.name;
        // A jump ends the flow only if its last two bytes are both 0. Commands declared with
        // .command have an empty name here, so they do not end it. The assignment also clears the
        // flag when the flow goes on.
        e.endsFlow = n == "finish" || n == "back_block" || n == "check_number" ||
                     (n == "jump" && e.code.size() >= 2 && e.code[e.code.size() - 1] == 0 &&
                      e.code[e.code.size() - 2] == 0);
    }

    // Before a command: one warning where commands follow the end of a flow without a label.
    void noteReachable(Eventer& e, int line, int column, const std::string& word) {
        e.lastCommandAt = e.code.size();
        if (e.endsFlow && e.code.size() != e.labelAt) {
            warnings_.push_back(
                {line, column, "warning: '" + word + "' can never run (no label leads here)", file_});
            // One warning covers the whole stretch: the commands after this one stay quiet until
            // another ends the flow again.
            e.endsFlow = false;
        }
        // A label sits exactly here, or nothing has been written yet, so the command can be
        // reached.
        if (e.code.size() == e.labelAt) e.endsFlow = false;
    }

    // Labels and this file's constants that nothing uses.
    void lint() {
        for (const Eventer& e : eventers_) {
            std::set<std::string> used;
            for (const Fixup& f : e.fixups) used.insert(f.label);
            for (const BlockEntry& b : e.declared) used.insert(b.label);
            for (const auto& [label, line] : e.labelLines)
                if (!used.count(label))
                    warnings_.push_back(
                        {line.second, 1, "warning: label '" + label + "' is never used", line.first});
        }
        for (const auto& c : ownConstants_)
            if (!usedNames_.count(c.name))
                warnings_.push_back({c.line, c.column, "warning: constant '" + c.name + "' is never used",
                                     options_.fileName});
    }

    // The byte offset in UTF-8 text of UTF-16 unit `unit`.
    static size_t utf8Offset(const std::string& utf8, size_t unit) {
        // Characters of four bytes in UTF-8 take two UTF-16 units; shorter ones take one. For
        // 'aあb', unit 2 lies at byte 4: one byte for a and three for あ.
        size_t units = 0, i = 0;
        while (i < utf8.size() && units < unit) {
            const auto c = static_cast<uint8_t>(utf8[i]);
            const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
            units += n == 4 ? 2 : 1;
            i += n;
        }
        return i;
    }

    // Writes one block byte. A name is taken as a label here even if a constant is called the
    // same. Since the label may be defined later, the byte is 0 until layout knows its number.
    void block(Eventer& e, LineParser& p) {
        if (!p.atEnd() && p.peek().kind == Tok::Ident) {
            const Token& t = p.take(Tok::Ident, "a label");
            e.fixups.push_back({e.code.size(), t.text, p.line(), t.column, file_});
            e.code.push_back(0);
        } else {
            const int col = p.column();
            const int64_t n = p.integer(0, 255, "block number");
            // The number is written at once, and the fixup serves only to check later that the
            // block exists, as the count is unknown until the eventer is complete.
            e.fixups.push_back({e.code.size(), "", p.line(), col, file_, n});
            put(e.code, n, 1);
        }
    }

    // Reads a bracketed list of strings; '[]' gives an empty list. max comes from the width of the
    // count the caller writes in front: 255 for one byte, 65535 for two.
    std::vector<Token> strings(LineParser& p, size_t max) {
        const int col = p.column();
        p.take(Tok::Open, "'['");
        std::vector<Token> out;
        if (!p.accept(Tok::Close)) {
            do out.push_back(p.take(Tok::Str, "a string"));
            while (p.accept(Tok::Comma));
            p.take(Tok::Close, "']'");
        }
        if (out.size() > max) failAt(p.line(), col, "more than " + std::to_string(max) + " texts");
        return out;
    }

    // Encodes one operand by its type and takes exactly the tokens that belong to it; the commas
    // between operands are the caller's. Types with several parts, such as Shadow, read their
    // inner commas themselves.
    void operand(Eventer& e, Operand op, LineParser& p, std::vector<Token>& strs, bool message = false) {
        auto& out = e.code;
        switch (op) {
            case Operand::U8:
                put(out, p.integer(0, 255, "uint8"), 1);
                break;
            case Operand::U16:
                put(out, p.integer(0, 65535, "uint16"), 2);
                break;
            case Operand::I16:
                put(out, p.integer(-32768, 32767, "int16"), 2);
                break;
            case Operand::I32:
                put(out, p.integer(std::numeric_limits<int32_t>::min(), 0xFFFFFFFFLL, "int32"), 4);
                break;
            case Operand::Str: {
                Token t = p.take(Tok::Str, "a string");
                // A message's markup is checked, its names made numbers, before it is encoded.
                if (message) t.text = checkMarkup(t, p.line());
                strs.push_back(t);
                putString(out, t, p.line());
                break;
            }
            case Operand::Block:
                block(e, p);
                break;
            case Operand::BlockList: {
                const int col = p.column();
                p.take(Tok::Open, "'['");
                // The count goes in front but is known only at the end, so two zero bytes hold its
                // place. An index is kept rather than a pointer, since the code vector may move as
                // it grows. Three labels end up as 00 03 and three block bytes.
                const size_t countAt = out.size();
                put(out, 0, 2);
                int64_t count = 0;
                if (!p.accept(Tok::Close)) {
                    do {
                        block(e, p);
                        ++count;
                    } while (p.accept(Tok::Comma));
                    p.take(Tok::Close, "']'");
                }
                if (count > 65535) failAt(p.line(), col, "too many blocks");
                out[countAt] = static_cast<uint8_t>(count >> 8);
                out[countAt + 1] = static_cast<uint8_t>(count);
                break;
            }
            case Operand::Items: {
                const auto items = strings(p, 255);
                put(out, static_cast<int64_t>(items.size()), 1);
                for (const auto& s : items) putString(out, s, p.line());
                break;
            }
            case Operand::Telop: {
                // -1 means the script gave no count. A written count is optional and only compared
                // with the list; the stored one is taken from the list.
                int64_t count = -1;
                int countCol = 0;
                if (!p.atEnd() && p.peek().kind != Tok::Open) {
                    countCol = p.column();
                    count = p.integer(0, 65535, "line count");
                    p.comma();
                }
                const auto lines = strings(p, 65535);
                for (size_t i = 0; i + 1 < lines.size(); ++i)
                    if (lines[i].text == kTelopEnd)
                        failAt(p.line(), lines[i].column,
                               "the end mark \"■\" must be the last text of set_telop");
                if (count >= 0 && count != static_cast<int64_t>(lines.size()))
                    failAt(p.line(), countCol,
                           "set_telop counts " + std::to_string(count) + " lines but gives " +
                               std::to_string(lines.size()));
                put(out, static_cast<int64_t>(lines.size()), 2);
                for (const auto& s : lines) putString(out, s, p.line());
                break;
            }
            case Operand::Shadow: {
                // A negative red stands alone and gives two bytes; from 0 up green, blue and alpha
                // must follow, which makes eight.
                const int64_t red = p.integer(-32768, 32767, "red");
                put(out, red, 2);
                if (red >= 0) {
                    for (const char* what : {"green", "blue", "alpha"}) {
                        p.comma();
                        put(out, p.integer(-32768, 32767, what), 2);
                    }
                }
                break;
            }
        }
    }

    // Resolves labels to block numbers and lays the file out: count, names, index, records.
    std::vector<uint8_t> layout() {
        if (eventers_.empty()) failIn(options_.fileName, 1, 1, "no eventer in the file");
        // Both sides are the UTF-8 spelling, so the match does not depend on how Shift-JIS stores
        // a character.
        for (const EventerRef& r : starts_) {
            const bool known = std::any_of(eventers_.begin(), eventers_.end(),
                                           [&](const Eventer& e) { return e.utf8Name == r.name; });
            if (!known) failIn(r.file, r.line, r.column, "no eventer \"" + r.name + "\" in this file");
        }
        std::vector<std::vector<uint8_t>> records;
        for (Eventer& e : eventers_) {
            // offsets is the block table in number order; number maps each label to its place in
            // it. Listed blocks come first, then the other labels in order of appearance: with
            // '.blocks b' and labels a, b, c the numbers are b 0, a 1, c 2.
            std::vector<int64_t> offsets;
            std::map<std::string, size_t> number;
            for (const BlockEntry& b : e.declared) {
                if (b.label.empty()) {
                    offsets.push_back(b.offset);
                    continue;
                }
                const auto it = e.labels.find(b.label);
                if (it == e.labels.end())
                    failIn(b.file, b.line, b.column, "label '" + b.label + "' is not defined");
                if (number.count(b.label))
                    failIn(b.file, b.line, b.column, "label '" + b.label + "' listed twice");
                number[b.label] = offsets.size();
                offsets.push_back(static_cast<int64_t>(it->second));
            }
            for (const std::string& l : e.defined) {
                if (number.count(l)) continue;
                number[l] = offsets.size();
                offsets.push_back(static_cast<int64_t>(e.labels[l]));
            }
            for (const Fixup& f : e.fixups) {
                if (f.label.empty()) {
                    if (f.number >= static_cast<int64_t>(offsets.size()))
                        failIn(f.file, f.line, f.column,
                               "block " + std::to_string(f.number) + " does not exist (the eventer has " +
                                   std::to_string(offsets.size()) + ")");
                    continue;
                }
                const auto it = number.find(f.label);
                if (it == number.end())
                    failIn(f.file, f.line, f.column, "label '" + f.label + "' is not defined");
                // The command holds the number in one byte. More than 256 blocks are allowed, as
                // long as those used by commands get the lower numbers; .blocks can arrange that.
                if (it->second > 255)
                    failIn(f.file, f.line, f.column,
                           "label '" + f.label + "' is block " + std::to_string(it->second) +
                               ": commands reach blocks 0-255 only");
                e.code[f.at] = static_cast<uint8_t>(it->second);
            }
            if (offsets.size() > 32767) failIn(e.file, e.line, 1, "more than 32767 blocks in one eventer");
            // Block starts are stored as signed 16-bit values, and they count from the first code
            // byte, behind the table.
            for (int64_t o : offsets)
                if (o > 32767) failIn(e.file, e.line, 1, "a block starts beyond byte 32767 of its code");
            std::vector<uint8_t> rec;
            // A record is the block count, a two-byte start for each block, then the code. Two
            // blocks and 10 bytes of code make 2 + 4 + 10 = 16 bytes.
            put(rec, static_cast<int64_t>(offsets.size()), 2);
            for (int64_t o : offsets) put(rec, o, 2);
            rec.insert(rec.end(), e.code.begin(), e.code.end());
            // The index below stores a record's length in two bytes.
            if (rec.size() > 0xFFFF) failIn(e.file, e.line, 1, "eventer is longer than 65535 bytes");
            records.push_back(std::move(rec));
        }
        std::vector<uint8_t> out;
        put(out, static_cast<int64_t>(eventers_.size()), 1);
        for (const Eventer& e : eventers_) {
            out.insert(out.end(), e.name.begin(), e.name.end());
            out.push_back(0x0A);
        }
        // An index entry takes 6 bytes, four for the offset and two for the length. With two
        // eventers the first offset is 13 and the second is 13 plus the first record's length. The
        // bytes of the names are not counted in it.
        int64_t offset = 6 * static_cast<int64_t>(eventers_.size()) + 1;
        for (const auto& r : records) {
            put(out, offset, 4);
            put(out, static_cast<int64_t>(r.size()), 2);
            offset += static_cast<int64_t>(r.size());
        }
        for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
        return out;
    }

    // Gives a heading, then one line per mapped command with the eventer's position from 0, the
    // offset in its code, and file:line. The second command of the first eventer might read '0 6
    // a.evs:4'. A '-' stands for an empty file name.
    std::string lineMap() const {
        std::string out = "evasm line map\n";
        for (size_t k = 0; k < eventers_.size(); ++k)
            for (const MapEntry& m : eventers_[k].map)
                out += std::to_string(k) + " " + std::to_string(m.offset) + " " +
                       (m.file.empty() ? std::string("-") : m.file) + ":" + std::to_string(m.line) + "\n";
        return out;
    }

    const AssembleOptions& options_;
    std::string file_;
    std::vector<std::string> files_;
    std::vector<Eventer> eventers_;
    std::map<std::string, int64_t> constants_;
    std::map<std::string, Command> own_;
    std::vector<EventerRef> starts_;
    std::vector<Diagnostic> warnings_;
    std::vector<std::string> characterNames_;
    int64_t rows_ = -1;  // the window's rows set by talk_row, -1 before any
    struct OwnConstant {
        std::string name;
        int line, column;
    };
    std::vector<OwnConstant> ownConstants_;
    std::set<std::string> usedNames_;
};

}  // namespace

// Turns a Failure into result.error, so callers test that field instead of catching. run returns
// nothing in that case, and the other fields keep their initial values; warnings collected before
// the error are not passed on.
AssembleResult assemble(std::string_view source, const AssembleOptions& options) {
    AssembleResult result;
    try {
        result = Assembler(options).run(source);
    } catch (const Failure& f) {
        result.error = f.d;
    }
    return result;
}

}  // namespace tamago::evasm
