// Shift-JIS through QabLib_GSystem's codec, one character at a time so that each character the code
// page lacks or changes is found.
#include "tools/evasm/src/Sjis.h"

#include <cstdio>

#include "lib/core/QabLib_GSystem.h"
#include "lib/script/Utf16.h"

namespace tamago::evasm {

namespace {

constexpr std::string_view kUndecodable = "\xEF\xBF\xBD";
constexpr std::string_view kAmpersand = "&#x26;";

// The length of the UTF-8 sequence at `at` and its code point; 0 when it is malformed.
size_t nextCodePoint(std::string_view s, size_t at, uint32_t& cp) {
    const auto lead = static_cast<uint8_t>(s[at]);
    size_t n = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
    if (n == 0 || at + n > s.size()) return 0;
    cp = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<uint8_t>(s[at + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

std::string reference(uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "&#x%X;", cp);
    return buf;
}

// The bytes of one character, or none when the code page has no form for it.
std::optional<std::string> encodeOne(std::string_view ch) {
    const QabBytes b = QabLib_GSystem::returnShiftJisBytes(ch);
    const std::string bytes(b.begin(), b.end());
    if (bytes == "?" && ch != "?") return std::nullopt;
    return bytes;
}

std::string decode(std::string_view bytes) {
    return QabLib_GSystem::pri_byteShiftJis(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

std::optional<SjisText> utf8ToSjis(std::string_view utf8) {
    SjisText out;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        const size_t n = nextCodePoint(utf8, i, cp);
        if (n == 0) return std::nullopt;
        const std::string_view ch = utf8.substr(i, n);
        if (cp == '&' && utf8.substr(i + 1, 2) == "#x") {
            // A "&#x" the author wrote is text, not a reference: its "&" goes as one, so that the
            // interpreter reads the text back as written.
            out.bytes += kAmpersand;
        } else if (cp < 0x80) {
            out.bytes += ch;
        } else if (const auto bytes = encodeOne(ch)) {
            out.bytes += *bytes;
            const std::string back = decode(*bytes);
            if (back != ch) out.substitutions.push_back({i, std::string(ch), back});
        } else {
            out.bytes += reference(cp);
        }
        i += n;
    }
    return out;
}

std::optional<std::string> sjisToUtf8(std::string_view sjis) {
    const std::string text = decode(sjis);
    if (text.find(kUndecodable) != std::string::npos) return std::nullopt;
    // Only references exactly as utf8ToSjis writes them, to characters the code page lacks: any other
    // "&#x" text was written as such, and printing it back unchanged keeps the bytes.
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, kAmpersand.size() + 2, std::string(kAmpersand) + "#x") == 0) {
            out += '&';
            i += kAmpersand.size();
            continue;
        }
        if (text.compare(i, 3, "&#x") == 0) {
            const size_t semi = text.find(';', i + 3);
            if (semi != std::string::npos && semi - i <= 10) {
                const std::string decoded = decodeCharacterReferences(text.substr(i, semi + 1 - i));
                uint32_t cp = 0;
                if (decoded.compare(0, 3, "&#x") != 0 && nextCodePoint(decoded, 0, cp) == decoded.size() &&
                    cp >= 0x80 && reference(cp) == text.substr(i, semi + 1 - i) && !encodeOne(decoded)) {
                    out += decoded;
                    i = semi + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace tamago::evasm
