// Language detection and the XDG data folder.
#include "engine/System.h"

#include <algorithm>
#include <string>

namespace tamago {

// Reads the user's language and data folder from environment strings, and makes text fit to print
// on one line. Detection and the language option both end in languageFromLocale, which normalizes
// a locale name and compares its language and region parts. The environment comes in as a lookup
// function, so these functions do not read the process environment themselves.
SystemLanguage languageFromLocale(std::string_view locale) {
    // Drops the encoding and modifier, then unifies separator and case: "zh-TW.UTF-8" becomes
    // "zh_tw".
    std::string s(locale.substr(0, locale.find_first_of(".@")));
    std::replace(s.begin(), s.end(), '-', '_');
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    auto lang = s.substr(0, s.find('_'));
    if (lang == "ja") return SystemLanguage::Japanese;
    if (lang == "en") return SystemLanguage::English;
    if (lang != "zh") return SystemLanguage::Other;
    if (s == "zh") return SystemLanguage::Chinese;
    // Skips "zh_"; a separator must be there, since plain "zh" has returned above. "zh_hant_tw"
    // gives "hant_tw", which is why the scripts are matched as prefixes.
    auto region = s.substr(3);
    if (region == "tw" || region == "hk" || region == "mo" || region.starts_with("hant"))
        return SystemLanguage::ChineseTraditional;
    if (region == "cn" || region == "sg" || region.starts_with("hans"))
        return SystemLanguage::ChineseSimplified;
    // A region that does not settle the script, as in "zh_my", stays generic Chinese.
    return SystemLanguage::Chinese;
}

SystemLanguage detectSystemLanguage(const EnvLookup& env) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = env(name);
        if (!v || !*v) continue;
        std::string_view value(v);
        // The first non-empty variable decides, and only its first entry counts: LANGUAGE "fr:ja"
        // gives Other, even if LANG names Japanese.
        return languageFromLocale(value.substr(0, value.find(':')));
    }
    return SystemLanguage::Other;
}

std::optional<SystemLanguage> parseLanguageOption(std::string_view value) {
    if (value.empty()) return std::nullopt;
    auto lang = languageFromLocale(value);
    // Other normally means the value was not understood, so "fr" is refused. "C" and "POSIX" ask
    // for it on purpose and must match exactly, capitals included.
    if (lang == SystemLanguage::Other && value != "C" && value != "POSIX") return std::nullopt;
    return lang;
}

const char* languageTag(SystemLanguage lang) {
    switch (lang) {
        case SystemLanguage::Japanese:
            return "ja";
        case SystemLanguage::ChineseTraditional:
            return "zh-Hant";
        case SystemLanguage::ChineseSimplified:
            return "zh-Hans";
        case SystemLanguage::Chinese:
            return "zh";
        case SystemLanguage::English:
            return "en";
        case SystemLanguage::Other:
            break;
    }
    return "";
}

const char* languageName(SystemLanguage lang) {
    switch (lang) {
        case SystemLanguage::Japanese:
            return "Japanese";
        case SystemLanguage::ChineseTraditional:
            return "ChineseTraditional";
        case SystemLanguage::ChineseSimplified:
            return "ChineseSimplified";
        case SystemLanguage::Chinese:
            return "Chinese";
        case SystemLanguage::English:
            return "English";
        case SystemLanguage::Other:
            break;
    }
    return "Other";
}

std::filesystem::path defaultDataDir(const EnvLookup& env) {
    // A relative value is ignored and the HOME rule applies instead.
    if (const char* xdg = env("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "tamago";
    const char* home = env("HOME");
    // Without either there is no folder of the user's: none, rather than one under the current folder.
    if (!home || !*home) return {};
    return std::filesystem::path(home) / ".local" / "share" / "tamago";
}

std::string printableLine(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // Writes one byte as two hex digits: a line feed, 0x0A, becomes \x0a.
    auto escape = [&](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // Tab is the one control character that passes; line breaks are escaped, which keeps
            // the result on one line.
            if ((c < 0x20 && c != '\t') || c == 0x7F)
                escape(c);
            else
                out += char(c);
            ++i;
            continue;
        }
        // A lead byte, its continuation bytes, and no overlong form, surrogate or value past U+10FFFF.
        const size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                         : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4
                                                  : 0;
        // The length test comes first, so the loop below cannot read past the end of a sequence
        // that is cut short.
        bool whole = n > 0 && i + n <= text.size();
        for (size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (whole && n >= 3) {
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            // Only these four lead bytes narrow the range of the second byte. ED A0 80 would be
            // the surrogate U+D800, and F4 90 80 80 would be U+110000.
            whole = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0) && !(c == 0xF0 && c1 < 0x90) &&
                    !(c == 0xF4 && c1 >= 0x90);
        }
        // Escapes just this byte and tries again at the next, so a stray lead byte does not
        // swallow what follows: E3 then "A" gives \xe3A.
        if (!whole) {
            escape(c);
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace tamago
