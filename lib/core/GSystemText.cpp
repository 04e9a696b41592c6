// Shift-JIS (code page 932) conversion and the text padding utilities. The conversion is the C
// library's CP932 as glibc's iconv does it, from a table (Cp932Table.inc): the browser's C library has
// no CP932, and every target must give the same bytes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "lib/core/QabLib_GSystem.h"

namespace tamago {

namespace {

#include "lib/core/Cp932Table.inc"

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr uint16_t kNone = 0xFFFF;

// A replacement can form a new occurrence on every pass and grow the text without end; no real text
// grows by this much. Replacements that keep the length cannot grow it: they are counted instead.
constexpr size_t kMaxSwapGrowth = size_t{16} << 20;
constexpr size_t kMaxSwapReplacements = size_t{64} << 20;

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The character of the two bytes, or none.
uint16_t doubleByte(uint8_t lead, uint8_t trail) {
    const auto* end = std::end(kCp932Leads);
    const auto* it = std::lower_bound(std::begin(kCp932Leads), end, lead);
    if (it == end || *it != lead || trail < 0x40) return kNone;
    return kCp932Double[it - std::begin(kCp932Leads)][trail - 0x40];
}

// The code page's bytes for a character of the basic plane, or none.
uint16_t encodeChar(uint32_t c) {
    if (c > 0xFFFF) return kNone;
    const auto* end = std::end(kCp932Encode);
    const auto* it = std::lower_bound(std::begin(kCp932Encode), end, c,
                                      [](const uint16_t(&pair)[2], uint32_t key) { return pair[0] < key; });
    return it != end && (*it)[0] == c ? (*it)[1] : kNone;
}

size_t utf8Length(std::string_view s, size_t at) {
    const auto lead = static_cast<uint8_t>(s[at]);
    const size_t n = lead < 0x80         ? 1
                     : lead >> 5 == 0x6  ? 2
                     : lead >> 4 == 0xE  ? 3
                     : lead >> 3 == 0x1E ? 4
                                         : 1;
    return n <= s.size() - at ? n : s.size() - at;
}

// The strict UTF-8 character at `at` (no overlong forms, surrogates or values above U+10FFFF), or none.
std::optional<uint32_t> utf8Char(std::string_view s, size_t at, size_t n) {
    const auto b = [&](size_t k) { return uint32_t(static_cast<uint8_t>(s[at + k])); };
    const uint32_t lead = b(0);
    if (n == 1) return lead < 0x80 ? std::optional<uint32_t>(lead) : std::nullopt;
    const size_t announced = lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : 4;
    if (announced != n) return std::nullopt;  // cut short by the end of the text
    for (size_t k = 1; k < n; ++k)
        if ((b(k) & 0xC0) != 0x80) return std::nullopt;
    uint32_t c = lead & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) c = c << 6 | (b(k) & 0x3F);
    constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
    return c;
}

std::string padLeft(std::string text, int num, char fill) {
    if (num > 0 && text.size() < static_cast<size_t>(num))
        text.insert(0, static_cast<size_t>(num) - text.size(), fill);
    return text;
}

}  // namespace

std::string QabLib_GSystem::pri_byteShiftJis(std::span<const uint8_t> buf1) {
    // A byte that starts no character becomes U+FFFD and reading goes on with the next byte.
    std::string out;
    out.reserve(buf1.size() * 3 / 2);
    for (size_t at = 0; at < buf1.size();) {
        const uint8_t b = buf1[at];
        if (const uint16_t c = kCp932Single[b]; c != kNone) {
            appendUtf8(out, c);
            ++at;
        } else if (const uint16_t d = at + 1 < buf1.size() ? doubleByte(b, buf1[at + 1]) : kNone;
                   d != kNone) {
            appendUtf8(out, d);
            at += 2;
        } else {
            out += kReplacementUtf8;
            ++at;
        }
    }
    return out;
}

std::string QabLib_GSystem::byteShiftJis(std::span<const uint8_t> buffer, int pos, int readCount) {
    if (pos < 0 || readCount < 0 ||
        static_cast<int64_t>(pos) + readCount > static_cast<int64_t>(buffer.size()))
        throw std::out_of_range("byteShiftJis: range outside the buffer");
    return pri_byteShiftJis(buffer.subspan(static_cast<size_t>(pos), static_cast<size_t>(readCount)));
}

QabBytes QabLib_GSystem::returnShiftJisBytes(std::string_view str) {
    // Characters that code page 932 lacks, and bytes that are no UTF-8, become "?", as the platform's
    // encoder does, skipping the length the lead byte announces.
    QabBytes out;
    out.reserve(str.size());
    for (size_t at = 0; at < str.size();) {
        const size_t n = utf8Length(str, at);
        const auto c = utf8Char(str, at, n);
        const uint16_t bytes = c ? encodeChar(*c) : kNone;
        if (bytes == kNone) {
            out.push_back('?');
        } else {
            if (bytes > 0xFF) out.push_back(uint8_t(bytes >> 8));
            out.push_back(uint8_t(bytes & 0xFF));
        }
        at += n;
    }
    return out;
}

std::string QabLib_GSystem::strSwap(std::string_view baseString, std::string_view swapString,
                                    std::string_view setString) {
    lastError_.clear();
    if (swapString.empty() || baseString.find(swapString) == std::string_view::npos)
        return std::string(baseString);
    if (setString.find(swapString) != std::string_view::npos) {
        lastError_ = "strSwap: the replacement holds the search text, so replacing would never end";
        return std::string(baseString);
    }
    // Replacing the first occurrence again and again, in one pass: `done` never holds the search
    // text, and `todo` (reversed, its next character last) is what is left to read. An occurrence
    // shows up as `done` ending with the search text; its replacement goes back to be read again,
    // since it can form a new occurrence with what comes before or after it.
    std::string done;
    std::string todo(baseString.rbegin(), baseString.rend());
    done.reserve(baseString.size());
    const size_t limit = baseString.size() + kMaxSwapGrowth;
    const std::string setReversed(setString.rbegin(), setString.rend());
    const char last = swapString.back();
    for (size_t replacements = 0; !todo.empty();) {
        const char c = todo.back();
        todo.pop_back();
        done.push_back(c);
        // Only the search text's last character can end an occurrence.
        if (c != last || done.size() < swapString.size() ||
            done.compare(done.size() - swapString.size(), swapString.size(), swapString) != 0)
            continue;
        done.resize(done.size() - swapString.size());
        todo += setReversed;
        if (done.size() + todo.size() > limit || ++replacements > kMaxSwapReplacements) {
            lastError_ = "strSwap: replacing keeps forming the search text again (stopped at " +
                         std::to_string(done.size() + todo.size()) + " bytes after " +
                         std::to_string(replacements) + " replacements)";
            return std::string(baseString);
        }
    }
    return done;
}

std::string QabLib_GSystem::addSpace(std::string_view mozi, int num) {
    std::string text(mozi);
    const auto length = static_cast<int64_t>(returnShiftJisBytes(mozi).size());
    if (length < num) text.append(static_cast<size_t>(num - length), ' ');
    return text;
}

std::string QabLib_GSystem::addSSpace(int32_t mozis, int num) {
    return padLeft(std::to_string(mozis), num, ' ');
}

std::string QabLib_GSystem::addZero(int32_t mozis, int num) {
    return padLeft(std::to_string(mozis), num, '0');
}

std::string QabLib_GSystem::addSpaceList(std::string_view mozi, int32_t num) {
    return std::string(mozi) + "\xEF\xBC\xA0" + std::to_string(num);
}

std::string QabLib_GSystem::addSSpaceList(int32_t mozis, int32_t num) {
    return "\xEF\xBC\xA0-" + std::to_string(num) + " " + std::to_string(mozis);
}

}  // namespace tamago
