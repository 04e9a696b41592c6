// The assembler: event-script text to the byte layout the interpreter reads.
#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <optional>

#include "tools/evasm/src/Commands.h"
#include "tools/evasm/src/Evasm.h"
#include "tools/evasm/src/Sjis.h"

namespace tamago::evasm {

std::string Diagnostic::text() const {
    return std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

namespace {

struct Failure {
    Diagnostic d;
};

[[noreturn]] void failAt(int line, int column, std::string message) {
    throw Failure{{line, column, std::move(message)}};
}

// ---------------------------------------------------------------------------------------------
// Tokens of one line
// ---------------------------------------------------------------------------------------------

enum class Tok { Ident, Int, Str, Comma, Open, Close, Colon };

struct Token {
    Tok kind;
    int column;
    std::string text;   // identifier, or the string's UTF-8 contents
    int64_t value = 0;  // integers
};

// Columns count characters, not bytes.
int columnOf(std::string_view line, size_t at) {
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

std::vector<Token> lex(std::string_view line, int lineNo) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        const int col = columnOf(line, i);
        if (c == ';') break;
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
            if (j - digits > 12) failAt(lineNo, col, "number out of range");
            int64_t v = std::stoll(std::string(line.substr(digits, j - digits)), nullptr, base);
            if (c == '-') v = -v;
            out.push_back({Tok::Int, col, std::string(line.substr(i, j - i)), v});
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
            size_t j = i + 1;
            while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_'))
                ++j;
            out.push_back({Tok::Ident, col, std::string(line.substr(i, j - i))});
            i = j;
        } else {
            failAt(lineNo, col, std::string("unexpected character '") + c + "'");
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Eventers being assembled
// ---------------------------------------------------------------------------------------------

struct Fixup {
    size_t at;
    std::string label;
    int line, column;
};

struct BlockEntry {
    std::string label;  // empty for a raw offset
    int64_t offset = 0;
    int line = 0, column = 0;
};

struct Eventer {
    std::string name;
    int line = 0;
    std::vector<uint8_t> code;
    std::vector<BlockEntry> declared;  // .blocks
    std::vector<std::string> defined;  // labels in the order they appear
    std::map<std::string, size_t> labels;
    std::vector<Fixup> fixups;
};

class LineParser {
  public:
    LineParser(std::vector<Token> toks, int line, int endColumn)
        : toks_(std::move(toks)), line_(line), endColumn_(endColumn) {}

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
    int64_t integer(int64_t lo, int64_t hi, const char* what) {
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
};

void put(std::vector<uint8_t>& out, int64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
}

std::string sjisOf(const std::string& utf8, int line, int column) {
    auto s = utf8ToSjis(utf8);
    if (!s) failAt(line, column, "text has a character with no Shift-JIS form");
    return *s;
}

void putString(std::vector<uint8_t>& out, const Token& t, int line) {
    const std::string s = sjisOf(t.text, line, t.column);
    if (s.size() > 0xFFFF) failAt(line, t.column, "text longer than 65535 bytes");
    put(out, static_cast<int64_t>(s.size()), 2);
    out.insert(out.end(), s.begin(), s.end());
}

class Assembler {
  public:
    std::vector<uint8_t> run(std::string_view source) {
        int lineNo = 0;
        size_t start = 0;
        while (start <= source.size()) {
            size_t end = source.find('\n', start);
            if (end == std::string_view::npos) end = source.size();
            const std::string_view line = source.substr(start, end - start);
            ++lineNo;
            parseLine(line, lineNo);
            if (end == source.size()) break;
            start = end + 1;
        }
        return layout();
    }

  private:
    Eventer& current(int line, int column) {
        if (eventers_.empty()) failAt(line, column, "a command before the first 'eventer'");
        return eventers_.back();
    }

    void parseLine(std::string_view line, int lineNo) {
        auto toks = lex(line, lineNo);
        if (toks.empty()) return;
        LineParser p(std::move(toks), lineNo, columnOf(line, line.size()));
        if (p.peek().kind == Tok::Ident) {
            const Token head = p.take(Tok::Ident, "a name");
            if (p.accept(Tok::Colon)) {
                defineLabel(head, lineNo);
                if (p.atEnd()) return;
                statement(p.take(Tok::Ident, "a command"), p);
            } else {
                statement(head, p);
            }
        } else {
            failAt(lineNo, p.column(), "expected a command, a label or 'eventer'");
        }
    }

    void defineLabel(const Token& t, int line) {
        Eventer& e = current(line, t.column);
        if (t.text.front() == '.') failAt(line, t.column, "a label cannot start with '.'");
        if (e.labels.count(t.text)) failAt(line, t.column, "label '" + t.text + "' defined twice");
        e.labels[t.text] = e.code.size();
        e.defined.push_back(t.text);
    }

    void statement(const Token& head, LineParser& p) {
        const int line = p.line();
        const std::string& word = head.text;
        if (word == "eventer") {
            const Token& name = p.atEnd() || p.peek().kind != Tok::Ident
                                    ? p.take(Tok::Str, "the eventer's name")
                                    : p.take(Tok::Ident, "a name");
            p.end();
            if (name.text.find('\n') != std::string::npos)
                failAt(line, name.column, "a name cannot hold a line feed");
            if (eventers_.size() >= 255) failAt(line, head.column, "more than 255 eventers in one file");
            Eventer e;
            e.name = sjisOf(name.text, line, name.column);
            e.line = line;
            eventers_.push_back(std::move(e));
            return;
        }
        Eventer& e = current(line, head.column);
        if (word == ".blocks") {
            if (!e.code.empty() || !e.defined.empty() || !e.declared.empty())
                failAt(line, head.column, ".blocks must come first in its eventer");
            do {
                if (!p.atEnd() && p.peek().kind == Tok::Ident) {
                    const Token& t = p.take(Tok::Ident, "a label");
                    e.declared.push_back({t.text, 0, line, t.column});
                } else {
                    const int col = p.column();
                    e.declared.push_back({"", p.integer(-32768, 32767, "block offset"), line, col});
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
        if (word == "op") {
            put(e.code, p.integer(0, 65535, "command code"), 2);
            p.end();
            return;
        }
        const Command* cmd = findCommand(word);
        if (!cmd) failAt(line, head.column, "unknown command '" + word + "'");
        put(e.code, cmd->code, 2);
        bool first = true;
        for (Operand op : cmd->operands) {
            if (!first) p.comma();
            first = false;
            operand(e, op, p);
        }
        p.end();
    }

    void block(Eventer& e, LineParser& p) {
        if (!p.atEnd() && p.peek().kind == Tok::Ident) {
            const Token& t = p.take(Tok::Ident, "a label");
            e.fixups.push_back({e.code.size(), t.text, p.line(), t.column});
            e.code.push_back(0);
        } else {
            put(e.code, p.integer(0, 255, "block number"), 1);
        }
    }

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

    void operand(Eventer& e, Operand op, LineParser& p) {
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
            case Operand::Str:
                putString(out, p.take(Tok::Str, "a string"), p.line());
                break;
            case Operand::Block:
                block(e, p);
                break;
            case Operand::BlockList: {
                const int col = p.column();
                p.take(Tok::Open, "'['");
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
                int64_t count = -1;
                if (!p.atEnd() && p.peek().kind == Tok::Int) {
                    count = p.integer(0, 65535, "line count");
                    p.comma();
                }
                const int col = p.column();
                const auto lines = strings(p, 65535);
                if (count < 0) count = static_cast<int64_t>(lines.size());
                if (static_cast<int64_t>(lines.size()) > count)
                    failAt(p.line(), col, "more texts than the line count");
                put(out, count, 2);
                for (const auto& s : lines) putString(out, s, p.line());
                break;
            }
            case Operand::Shadow: {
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
        if (eventers_.empty()) failAt(1, 1, "no eventer in the file");
        std::vector<std::vector<uint8_t>> records;
        for (Eventer& e : eventers_) {
            std::vector<int64_t> offsets;
            std::map<std::string, size_t> number;
            for (const BlockEntry& b : e.declared) {
                if (b.label.empty()) {
                    offsets.push_back(b.offset);
                    continue;
                }
                const auto it = e.labels.find(b.label);
                if (it == e.labels.end()) failAt(b.line, b.column, "label '" + b.label + "' is not defined");
                if (number.count(b.label)) failAt(b.line, b.column, "label '" + b.label + "' listed twice");
                number[b.label] = offsets.size();
                offsets.push_back(static_cast<int64_t>(it->second));
            }
            for (const std::string& l : e.defined) {
                if (number.count(l)) continue;
                number[l] = offsets.size();
                offsets.push_back(static_cast<int64_t>(e.labels[l]));
            }
            for (const Fixup& f : e.fixups) {
                const auto it = number.find(f.label);
                if (it == number.end()) failAt(f.line, f.column, "label '" + f.label + "' is not defined");
                if (it->second > 255)
                    failAt(f.line, f.column, "label '" + f.label + "' is block 256 or later");
                e.code[f.at] = static_cast<uint8_t>(it->second);
            }
            if (offsets.size() > 32767) failAt(e.line, 1, "too many blocks");
            for (int64_t o : offsets)
                if (o > 32767) failAt(e.line, 1, "a block starts beyond byte 32767 of its code");
            std::vector<uint8_t> rec;
            put(rec, static_cast<int64_t>(offsets.size()), 2);
            for (int64_t o : offsets) put(rec, o, 2);
            rec.insert(rec.end(), e.code.begin(), e.code.end());
            if (rec.size() > 0xFFFF) failAt(e.line, 1, "eventer is longer than 65535 bytes");
            records.push_back(std::move(rec));
        }
        std::vector<uint8_t> out;
        put(out, static_cast<int64_t>(eventers_.size()), 1);
        for (const Eventer& e : eventers_) {
            out.insert(out.end(), e.name.begin(), e.name.end());
            out.push_back(0x0A);
        }
        int64_t offset = 6 * static_cast<int64_t>(eventers_.size()) + 1;
        for (const auto& r : records) {
            put(out, offset, 4);
            put(out, static_cast<int64_t>(r.size()), 2);
            offset += static_cast<int64_t>(r.size());
        }
        for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
        return out;
    }

    std::vector<Eventer> eventers_;
};

}  // namespace

AssembleResult assemble(std::string_view source) {
    AssembleResult result;
    try {
        result.bytes = Assembler().run(source);
    } catch (const Failure& f) {
        result.error = f.d;
    }
    return result;
}

}  // namespace tamago::evasm
