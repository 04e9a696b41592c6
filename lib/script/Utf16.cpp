// UTF-8 <-> UTF-16 conversion and character references.
#include "lib/script/Utf16.h"

#include <cctype>
#include <cstdint>

namespace tamago {

// Converts text between UTF-8 and UTF-16 and expands hexadecimal character references into UTF-8.
// Both decoders work one code point at a time and carry on past malformed input: toUtf16 puts
// U+FFFD in its place, toUtf8 drops it. toUtf8 and decodeCharacterReferences share appendUtf8 and
// keep surrogates from reaching it.
std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<uint8_t>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 || (c >> 4) == 0xE || (c >> 3) == 0x1E) {
            n = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
            uint32_t v = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
            bool ok = i + n <= s.size();
            for (size_t k = 1; ok && k < n; ++k) {
                const auto d = static_cast<uint8_t>(s[i + k]);
                ok = (d >> 6) == 0x2;
                v = (v << 6) | (d & 0x3F);
            }
            // On failure n falls back to 1, so only the lead byte is consumed and the bytes after
            // it are decoded afresh; a cut-off sequence thus cannot swallow a good character
            // behind it.
            if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                cp = v;
            else
                n = 1;
        }
        i += n;
        // U+1F600 leaves 0xF600 here, which splits into 0x3D and 0x200 and gives the pair D83D
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) continue;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // Steps over the low half, already used in cp.
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            continue;
        }
        appendUtf8(out, cp);
    }
    return out;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string decodeCharacterReferences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, "&#x") == 0) {
            size_t j = i + 3;
            uint32_t cp = 0;
            // The count starts at the '&', so at most 7 digits are read and cp cannot overflow; an
            // eighth digit stands where ';' must be and voids the reference.
            while (j < text.size() && j - i < 10 && std::isxdigit(static_cast<unsigned char>(text[j]))) {
                const char c = text[j];
                cp = cp * 16 + uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
                ++j;
            }
            const bool valid = j > i + 3 && j < text.size() && text[j] == ';' && cp > 0 && cp <= 0x10FFFF &&
                               (cp < 0xD800 || cp > 0xDFFF);
            if (valid) {
                appendUtf8(out, cp);
                i = j + 1;
                continue;
            }
        }
        // Copies just one character of a rejected reference, so a good one starting inside it is
        // still found.
        out += text[i++];
    }
    return out;
}

}  // namespace tamago
