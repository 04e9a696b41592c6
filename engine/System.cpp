// Language detection and the XDG data folder.
#include "engine/System.h"

#include <algorithm>
#include <string>

namespace tamago {

SystemLanguage languageFromLocale(std::string_view locale) {
    std::string s(locale.substr(0, locale.find_first_of(".@")));
    std::replace(s.begin(), s.end(), '-', '_');
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    auto lang = s.substr(0, s.find('_'));
    if (lang == "ja") return SystemLanguage::Japanese;
    if (lang == "en") return SystemLanguage::English;
    if (lang != "zh") return SystemLanguage::Other;
    if (s == "zh") return SystemLanguage::Chinese;
    auto region = s.substr(3);
    if (region == "tw" || region == "hk" || region == "mo" || region.starts_with("hant"))
        return SystemLanguage::ChineseTraditional;
    if (region == "cn" || region == "sg" || region.starts_with("hans"))
        return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
}

SystemLanguage detectSystemLanguage(const EnvLookup& env) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = env(name);
        if (!v || !*v) continue;
        std::string_view value(v);
        return languageFromLocale(value.substr(0, value.find(':')));
    }
    return SystemLanguage::Other;
}

std::optional<SystemLanguage> parseLanguageOption(std::string_view value) {
    if (value.empty()) return std::nullopt;
    auto lang = languageFromLocale(value);
    if (lang == SystemLanguage::Other && value != "C" && value != "POSIX") return std::nullopt;
    return lang;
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
    if (const char* xdg = env("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "tamago";
    const char* home = env("HOME");
    // Without either there is no folder of the user's: none, rather than one under the current folder.
    if (!home || !*home) return {};
    return std::filesystem::path(home) / ".local" / "share" / "tamago";
}

}  // namespace tamago
