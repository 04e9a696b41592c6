// The disassembler: an event file back to the text form. Code that is not a known command (or a
// command cut by a block start) is printed as .bytes, so every file prints and assembles again.
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "tools/evasm/src/Commands.h"
#include "tools/evasm/src/Evasm.h"
#include "tools/evasm/src/Sjis.h"

namespace tamago::evasm {

namespace {

using Bytes = std::vector<uint8_t>;

// Escapes the quote, the backslash, newline, tab and the other control bytes, so a text stays on
// one line; 0x01 becomes \x01, with two hex digits every time. Bytes from 0x80 up are parts of
// UTF-8 characters and go through unchanged.
std::string quote(const std::string& utf8) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : utf8) {
        // Unsigned, because a plain char may be signed: a UTF-8 byte such as 0xE2 would then
        // compare below 0x20 and be escaped.
        const auto u = static_cast<uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Reads big-endian values from one eventer's code; every read is checked.
class Reader {
  public:
    Reader(const Bytes& code, size_t pos) : code_(code), pos_(pos) {}
    // Reads up to four bytes, high byte first, as an unsigned value; 01 F4 gives 500. When too few
    // bytes remain it returns nullopt and leaves the position where it was.
    std::optional<int64_t> u(int bytes) {
        if (pos_ + static_cast<size_t>(bytes) > code_.size()) return std::nullopt;
        int64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | code_[pos_++];
        return v;
    }
    std::optional<int64_t> s16() {
        auto v = u(2);
        if (!v) return v;
        // Narrowing to 16 bits first brings the sign back: FF FF is read as 65535 and becomes -1.
        return static_cast<int16_t>(static_cast<uint16_t>(*v));
    }
    std::optional<int64_t> s32() {
        auto v = u(4);
        if (!v) return v;
        return static_cast<int32_t>(static_cast<uint32_t>(*v));
    }
    // A string is a uint16 length in bytes, then that much Shift-JIS. On failure the position may
    // already be past the length, so a caller has to drop the reader; print() does so by taking
    // the position from it after a success alone.
    std::optional<std::string> str() {
        auto n = u(2);
        if (!n || pos_ + static_cast<size_t>(*n) > code_.size()) return std::nullopt;
        const std::string sjis(code_.begin() + static_cast<long>(pos_),
                               code_.begin() + static_cast<long>(pos_ + *n));
        pos_ += static_cast<size_t>(*n);
        return sjisToUtf8(sjis);
    }
    size_t pos() const { return pos_; }

  private:
    const Bytes& code_;
    size_t pos_;
};

// Prints one eventer's code. It keeps references to the code and the block table, so both must
// outlive it.
class EventerPrinter {
  public:
    EventerPrinter(const Bytes& code, const std::vector<int32_t>& blocks) : code_(code), blocks_(blocks) {
        // Blocks are added in index order, so those sharing an offset keep ascending numbers.
        // Entries outside the code get no label; an offset equal to the code size does, and marks
        // the end.
        for (size_t i = 0; i < blocks_.size(); ++i)
            if (labelled(i)) at_[static_cast<size_t>(blocks_[i])].push_back(i);
    }

    std::string print() {
        std::string out;
        // Blocks print as labels in order of their start; a table in another order needs .blocks.
        std::vector<size_t> order;
        for (const auto& [offset, list] : at_) order.insert(order.end(), list.begin(), list.end());
        // A size mismatch means some entry has no label. Offsets {0, 4, 10} need no .blocks line;
        // {0, 10, 4} put the labels in the order b0, b2, b1, so the table is written out. An entry
        // without a label is written there as its plain number.
        bool inOrder = order.size() == blocks_.size();
        for (size_t i = 0; inOrder && i < order.size(); ++i) inOrder = order[i] == i;
        if (!inOrder) {
            out += ".blocks ";
            for (size_t i = 0; i < blocks_.size(); ++i) {
                if (i) out += ", ";
                out += labelled(i) ? label(i) : std::to_string(blocks_[i]);
            }
            out += "\n";
        }
        size_t pos = 0;
        // The pass with pos equal to the size prints labels that stand at the very end, then
        // leaves the loop.
        while (pos <= code_.size()) {
            if (const auto it = at_.find(pos); it != at_.end())
                for (size_t b : it->second) out += label(b) + ":\n";
            if (pos == code_.size()) break;
            const auto next = at_.upper_bound(pos);
            // The next block start after pos, or the end of the code. No command may read beyond
            // it, or that block's label would have to stand inside a command.
            const size_t limit = next == at_.end() ? code_.size() : next->first;
            Reader r(code_, pos);
            if (auto text = command(r); text && r.pos() <= limit) {
                out += "    " + *text + "\n";
                pos = r.pos();
                continue;
            }
            // The length of an unreadable command is unknown, so everything up to the next label
            // goes out as data and decoding resumes there. The limit is always above pos here, so
            // the loop moves on.
            out += raw(pos, limit);
            pos = limit;
        }
        return out;
    }

  private:
    bool labelled(size_t i) const {
        return blocks_[i] >= 0 && static_cast<size_t>(blocks_[i]) <= code_.size();
    }
    std::string label(size_t i) const { return "b" + std::to_string(i); }

    std::string raw(size_t from, size_t to) const {
        static const char* hex = "0123456789abcdef";
        std::string out;
        // Sixteen bytes to a line: 20 bytes give one line of 16 and one of 4.
        for (size_t i = from; i < to; i += 16) {
            out += "    .bytes";
            for (size_t j = i; j < std::min(to, i + 16); ++j) {
                out += ' ';
                out += hex[code_[j] >> 4];
                out += hex[code_[j] & 15];
            }
            out += "\n";
        }
        return out;
    }

    // A number beyond the table, or one whose entry has no label, is printed as a plain number,
    // since there is no label to name.
    std::optional<std::string> blockRef(Reader& r) const {
        auto b = r.u(1);
        if (!b) return std::nullopt;
        const auto i = static_cast<size_t>(*b);
        return i < blocks_.size() && labelled(i) ? label(i) : std::to_string(*b);
    }

    // Reads up to count strings into a bracketed list; a count of 0 gives []. One unreadable
    // string fails the whole list, and with it the command.
    std::optional<std::string> strings(Reader& r, int64_t count, bool telop) const {
        std::string out = "[";
        for (int64_t i = 0; i < count; ++i) {
            auto s = r.str();
            if (!s) return std::nullopt;
            if (i) out += ", ";
            out += quote(*s);
            if (telop && *s == "\xE2\x96\xA0") break;  // "■" ends a telop's lines
        }
        return out + "]";
    }

    // Turns one operand into text and moves the reader past it. A nullopt makes command() give up,
    // and print() then writes the bytes as data.
    std::optional<std::string> operand(Operand op, Reader& r) const {
        switch (op) {
            case Operand::U8: {
                auto v = r.u(1);
                return v ? std::optional(std::to_string(*v)) : std::nullopt;
            }
            case Operand::U16: {
                auto v = r.u(2);
                return v ? std::optional(std::to_string(*v)) : std::nullopt;
            }
            case Operand::I16: {
                auto v = r.s16();
                return v ? std::optional(std::to_string(*v)) : std::nullopt;
            }
            case Operand::I32: {
                auto v = r.s32();
                return v ? std::optional(std::to_string(*v)) : std::nullopt;
            }
            case Operand::Str: {
                auto s = r.str();
                return s ? std::optional(quote(*s)) : std::nullopt;
            }
            case Operand::Block:
                return blockRef(r);
            case Operand::BlockList: {
                auto n = r.u(2);
                if (!n) return std::nullopt;
                std::string out = "[";
                for (int64_t i = 0; i < *n; ++i) {
                    auto b = blockRef(r);
                    if (!b) return std::nullopt;
                    if (i) out += ", ";
                    out += *b;
                }
                return out + "]";
            }
            case Operand::Items: {
                auto n = r.u(1);
                if (!n) return std::nullopt;
                return strings(r, *n, false);
            }
            case Operand::Telop: {
                auto n = r.u(2);
                if (!n) return std::nullopt;
                const size_t before = r.pos();
                auto list = strings(r, *n, true);
                if (!list) return std::nullopt;
                // Count the texts read to know whether the count needs saying.
                Reader again(code_, before);
                int64_t read = 0;
                while (read < *n) {
                    auto s = again.str();
                    ++read;
                    if (*s == "\xE2\x96\xA0") break;
                }
                // A count that disagrees with the texts is refused by the assembler: such bytes
                // print as data.
                if (read != *n) return std::nullopt;
                return *list;
            }
            case Operand::Shadow: {
                auto red = r.s16();
                if (!red) return std::nullopt;
                std::string out = std::to_string(*red);
                // A negative red is the whole operand, two bytes long; otherwise three more int16
                // values follow, eight bytes in all.
                if (*red >= 0) {
                    for (int i = 0; i < 3; ++i) {
                        auto v = r.s16();
                        if (!v) return std::nullopt;
                        out += ", " + std::to_string(*v);
                    }
                }
                return out;
            }
        }
        return std::nullopt;
    }

    // Reads a uint16 code, then the operands in the order the table gives. The caller must still
    // compare the reader's position with the next block start.
    std::optional<std::string> command(Reader& r) const {
        auto code = r.u(2);
        if (!code) return std::nullopt;
        const Command* cmd = findCommand(static_cast<uint16_t>(*code));
        if (!cmd) return std::nullopt;
        std::string out(cmd->name);
        bool first = true;
        for (Operand op : cmd->operands) {
            auto text = operand(op, r);
            if (!text) return std::nullopt;
            out += first ? " " : ", ";
            out += *text;
            first = false;
        }
        return out;
    }

    const Bytes& code_;
    const std::vector<int32_t>& blocks_;
    std::map<size_t, std::vector<size_t>> at_;  // code offset -> blocks starting there
};

}  // namespace

DisassembleResult disassemble(const Bytes& bytes) {
    DisassembleResult result;
    // Eventers printed before the error are discarded, so a failed result carries the error and no
    // partial text.
    auto fail = [&](std::string why) {
        result.text.clear();
        result.error = std::move(why);
        return result;
    };
    if (bytes.empty()) return fail("empty file");
    const size_t count = bytes[0];
    size_t pos = 1;
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        // Names end with a line feed. The second byte of a Shift-JIS character is 0x40 or higher,
        // so 0x0A can't be half of one.
        const auto lf = std::find(bytes.begin() + static_cast<long>(pos), bytes.end(), uint8_t{0x0A});
        if (lf == bytes.end()) return fail("the name list runs past the end of the file");
        auto name = sjisToUtf8(std::string(bytes.begin() + static_cast<long>(pos), lf));
        if (!name) return fail("eventer name " + std::to_string(i) + " is not Shift-JIS");
        names.push_back(*name);
        pos = static_cast<size_t>(lf - bytes.begin()) + 1;
    }
    const size_t index = pos;
    // Each index entry takes six bytes: a uint32 offset and a uint16 length. Checking the whole
    // index here lets the loop below read entries unchecked.
    if (index + 6 * count > bytes.size()) return fail("the index runs past the end of the file");
    result.text = "; " + std::to_string(count) + " eventer" + (count == 1 ? "" : "s") + "\n";
    for (size_t k = 0; k < count; ++k) {
        const size_t e = index + 6 * k;
        const uint32_t offset = (uint32_t{bytes[e]} << 24) | (uint32_t{bytes[e + 1]} << 16) |
                                (uint32_t{bytes[e + 2]} << 8) | bytes[e + 3];
        const size_t length = (size_t{bytes[e + 4]} << 8) | bytes[e + 5];
        // Offsets count from the start of the index, beginning at 1. With one eventer and the
        // index at 3, offset 7 gives 3 + 7 - 1 = 9, the first byte after the index. The sum is
        // made in 64 bits because the offset can fill 32.
        const int64_t start = static_cast<int64_t>(index) + offset - 1;
        if (start < 0 || start + static_cast<int64_t>(length) > static_cast<int64_t>(bytes.size()) ||
            length < 2)
            return fail("the record of \"" + names[k] + "\" lies outside the file");
        const auto* rec = bytes.data() + start;
        // A record starts with an int16 block count, which is why a length below 2 was refused
        // above. Three blocks need 2 + 2 * 3 = 8 bytes before the code.
        const int b = static_cast<int16_t>(static_cast<uint16_t>((rec[0] << 8) | rec[1]));
        if (b < 0 || 2 + 2 * static_cast<size_t>(b) > length)
            return fail("the block table of \"" + names[k] + "\" runs past its record");
        std::vector<int32_t> blocks(static_cast<size_t>(b));
        for (int i = 0; i < b; ++i)
            blocks[i] = static_cast<int16_t>(static_cast<uint16_t>((rec[2 + 2 * i] << 8) | rec[3 + 2 * i]));
        // Block offsets count from here, the first byte after the table. The code may be empty, in
        // which case just the labels at offset 0 are printed.
        const Bytes code(rec + 2 + 2 * b, rec + length);
        result.text += "\neventer " + quote(names[k]) + "\n";
        result.text += EventerPrinter(code, blocks).print();
    }
    return result;
}

}  // namespace tamago::evasm
