// What the engine learns from the host system: the language, the data folder, the resource folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tamago {

// The device's language as a phone reports it; `Chinese` is the generic value some devices give.
enum class SystemLanguage { Japanese, ChineseTraditional, ChineseSimplified, Chinese, English, Other };

// One locale string ("ja_JP.UTF-8", "zh_TW", "zh-Hant", "C") to a language.
SystemLanguage languageFromLocale(std::string_view locale);

using EnvLookup = std::function<const char*(const char*)>;
// LANGUAGE (its first entry), then LC_ALL, LC_MESSAGES, LANG: the first one set decides.
SystemLanguage detectSystemLanguage(const EnvLookup& env);
// Values of `--lang`: ja, zh-Hant, zh-Hans, zh, en (and locale strings).
std::optional<SystemLanguage> parseLanguageOption(std::string_view value);
const char* languageName(SystemLanguage lang);
// The language's tag as --lang takes it ("ja", "zh-Hant", "zh-Hans", "zh", "en"); "" for Other.
const char* languageTag(SystemLanguage lang);

// $XDG_DATA_HOME/tamago, or ~/.local/share/tamago.
std::filesystem::path defaultDataDir(const EnvLookup& env);

// A line for the terminal: well-formed UTF-8 as it is, every other byte and every control byte but the
// tab as \xNN, so that a broken file name or option never reaches the terminal raw.
std::string printableLine(std::string_view text);

}  // namespace tamago
