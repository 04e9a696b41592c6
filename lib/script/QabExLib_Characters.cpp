// Character files: read and checked field by field, packed into one list, made into faces.
#include "lib/script/QabExLib_Characters.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "lib/script/QabExLib_Face.h"

namespace tamago {

namespace {

using nlohmann::json;

// Pictures are named as the resource loader finds them: "folder/name", no "..", no leading "/".
bool pictureName(const std::string& s) {
    // The search for ".." is plain text, so a harmless name such as "eyes..left" is refused as
    // well. 199 bytes is the longest name accepted.
    return !s.empty() && s.size() < 200 && s.front() != '/' && s.find("..") == std::string::npos &&
           s.find('\\') == std::string::npos;
}

// Reads one whole number into out, and returns false with error set when it can't. A missing
// optional key counts as success and leaves out untouched, so the caller's default stands; a key
// that is present but wrong fails even when optional.
bool readInt(const json& j, const char* key, int32_t lo, int32_t hi, int32_t& out, std::string& error,
             const std::string& where, bool required = true) {
    const auto it = j.find(key);
    if (it == j.end()) {
        if (required) error = where + "\"" + key + "\" is missing";
        return !required;
    }
    // The bounds are compared in 64 bits before the cast below, so a value like 4294967297 is
    // refused instead of wrapping round to 1. A number written as 3.0 is a float to the JSON
    // library and is refused too.
    if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi) {
        error = where + "\"" + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi);
        return false;
    }
    out = int32_t(it->get<int64_t>());
    return true;
}

// Fills s as it goes, so after a failure s may hold some of the values; fromJson then drops the
// whole character. The rhythm has a different key for eyes ("blink") and mouth ("talk"), hence the
// extra parameter.
bool readStrips(const json& j, const char* key, const char* rhythmKey, StoryCharacter::Strips& s,
                std::string& error) {
    const std::string where = std::string("\"") + key + "\": ";
    const auto it = j.find(key);
    if (it == j.end() || !it->is_object()) {
        error = where + "missing, or not an object";
        return false;
    }
    const json& o = *it;
    const auto at = o.find("at");
    if (at == o.end() || !at->is_array() || at->size() != 2 || !(*at)[0].is_number_integer() ||
        !(*at)[1].is_number_integer()) {
        error = where + "\"at\" must be [x, y]";
        return false;
    }
    s.at = {int32_t((*at)[0].get<int64_t>()), int32_t((*at)[1].get<int64_t>())};
    // The chain stops at the first bad value, so error describes that one. Only the rhythm is
    // optional.
    if (!readInt(o, "width", 1, 4096, s.width, error, where) ||
        !readInt(o, "cell", 1, 4096, s.cell, error, where) ||
        !readInt(o, "cells", 1, 16, s.cells, error, where) ||
        !readInt(o, rhythmKey, 0, 2, s.rhythm, error, where, false))
        return false;
    const auto pics = o.find("strips");
    if (pics == o.end() || !pics->is_array() || pics->empty() || pics->size() > 32) {
        error = where + "\"strips\" must list 1 to 32 pictures";
        return false;
    }
    // The order in the file matters: a picture's position here is the strip number that
    // "expressions" refers to.
    for (const json& p : *pics) {
        if (!p.is_string() || !pictureName(p.get<std::string>())) {
            error = where + "\"strips\" holds something that is no picture name";
            return false;
        }
        s.pictures.push_back(p.get<std::string>());
    }
    return true;
}

// The name comes from the caller, who must have checked it with characterName; a "name" key inside
// j is not looked at here.
std::optional<StoryCharacter> fromJson(std::string_view name, const json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a character file is one JSON object";
        return std::nullopt;
    }
    StoryCharacter c;
    c.name = std::string(name);
    const auto names = j.find("names");
    if (names != j.end()) {
        if (!names->is_object()) {
            error = "\"names\" must map languages to names";
            return std::nullopt;
        }
        for (const auto& [lang, v] : names->items()) {
            if (!v.is_string()) {
                error = "\"names\": \"" + lang + "\" must be a text";
                return std::nullopt;
            }
            c.names[lang] = v.get<std::string>();
        }
    }
    const auto base = j.find("base");
    if (base == j.end() || !base->is_string() || !pictureName(base->get<std::string>())) {
        error = "\"base\" must name the base picture";
        return std::nullopt;
    }
    c.base = base->get<std::string>();
    // Must run before the expressions are read, because their strip numbers are checked against
    // the picture counts filled in here.
    if (!readStrips(j, "eyes", "blink", c.eyes, error) || !readStrips(j, "mouth", "talk", c.mouth, error))
        return std::nullopt;
    const auto ex = j.find("expressions");
    if (ex == j.end() || !ex->is_object() || ex->empty()) {
        error = "\"expressions\" must name at least one expression";
        return std::nullopt;
    }
    // The JSON library keeps object keys sorted, so expressions ends up in key order, not in the
    // order of the file.
    for (const auto& [key, v] : ex->items()) {
        const std::string where = "\"expressions\": \"" + key + "\" ";
        bool nameOk = !key.empty() && key.size() <= 40;
        // The cast matters because isalnum is undefined for negative values, which bytes of
        // non-ASCII text can give where char is signed.
        for (char ch : key) nameOk = nameOk && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_');
        if (!nameOk) {
            error = where + "is no name (letters, digits and _)";
            return std::nullopt;
        }
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer()) {
            error = where + "must be [eye strip, mouth strip]";
            return std::nullopt;
        }
        const int64_t eye = v[0].get<int64_t>(), mouth = v[1].get<int64_t>();
        // With 3 eye strips and 2 mouth strips, [2, 1] passes while [3, 0] and [0, 2] fail.
        if (eye < 0 || eye >= int64_t(c.eyes.pictures.size()) || mouth < 0 ||
            mouth >= int64_t(c.mouth.pictures.size())) {
            error = where + "names a strip the character does not have (" +
                    std::to_string(c.eyes.pictures.size()) + " eye and " +
                    std::to_string(c.mouth.pictures.size()) + " mouth strips, counted from 0)";
            return std::nullopt;
        }
        c.expressions.push_back({key, {int32_t(eye), int32_t(mouth)}});
    }
    return c;
}

// Stricter than the rule for expression names: a leading digit is refused, so "2nd" can name an
// expression but not a character.
bool characterName(std::string_view s) {
    if (s.empty() || s.size() > 40 || std::isdigit(static_cast<unsigned char>(s.front()))) return false;
    for (char ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
    return true;
}

}  // namespace

// Tries the requested language, then Japanese, then the script name, so a character without
// "names" still gets a plate.
std::string StoryCharacter::plateName(const std::string& language) const {
    if (const auto it = names.find(language); it != names.end()) return it->second;
    if (const auto it = names.find("ja"); it != names.end()) return it->second;
    return name;
}

// Gives {eye strip, mouth strip} for an exact, case-sensitive match, and nullopt for an unknown
// name.
std::optional<std::array<int32_t, 2>> StoryCharacter::expression(std::string_view n) const {
    for (const auto& [key, v] : expressions)
        if (key == n) return v;
    return std::nullopt;
}

// Strip numbers are handed over unchanged, so the pairs from expression() fit the face built here.
// The last rect argument is the length of all cells together: 3 cells of 40 give 120, and the
// largest values allowed give 16 * 4096 = 65536.
void StoryCharacter::makeFace(QabExLib_Face& f, const std::string& language) const {
    f.fastInit2(plateName(language), base, int32_t(eyes.pictures.size()), int32_t(mouth.pictures.size()), 0);
    for (size_t i = 0; i < eyes.pictures.size(); ++i) {
        f.setEye(int32_t(i), eyes.pictures[i], eyes.cells, eyes.at[0], eyes.at[1]);
        f.setEyeRectAuto2(int32_t(i), eyes.width, eyes.cells * eyes.cell);
    }
    for (size_t i = 0; i < mouth.pictures.size(); ++i) {
        f.setMouth(int32_t(i), mouth.pictures[i], mouth.cells, mouth.at[0], mouth.at[1]);
        f.setMouthRectAuto2(int32_t(i), mouth.width, mouth.cells * mouth.cell);
    }
    f.eyeAnime = eyes.rhythm;
    f.mouthAnime = mouth.rhythm;
}

std::optional<StoryCharacter> parseCharacter(std::string_view name, std::string_view text,
                                             std::string& error) {
    error.clear();
    if (!characterName(name)) {
        error = "a character's file name is its name in scripts: letters, digits and _, not \"" +
                std::string(name) + "\"";
        return std::nullopt;
    }
    // With exceptions switched off, bad text yields a discarded value, which has to be tested
    // before j is used.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    return fromJson(name, j, error);
}

std::optional<std::vector<StoryCharacter>> parseCharacterList(std::string_view text, std::string& error) {
    error.clear();
    const json j = json::parse(text, nullptr, false);
    // The order of the tests matters: [] on a const object needs the key to exist, so contains
    // comes first.
    if (j.is_discarded() || !j.is_object() || !j.contains("characters") || !j["characters"].is_array()) {
        error = "not a list of characters";
        return std::nullopt;
    }
    std::vector<StoryCharacter> out;
    for (const json& c : j["characters"]) {
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string() ||
            !characterName(c["name"].get<std::string>())) {
            // Every earlier entry has been added to out, so its size is the index of the bad one,
            // counted from 0.
            error = "character " + std::to_string(out.size()) + ": no name";
            return std::nullopt;
        }
        const std::string name = c["name"].get<std::string>();
        auto one = fromJson(name, c, error);
        if (!one) {
            // One bad character fails the whole list; the ones already read are not returned.
            error = name + ": " + error;
            return std::nullopt;
        }
        out.push_back(std::move(*one));
    }
    return out;
}

// Writes the text that parseCharacterList reads. A failure returns an empty string, which success
// can't produce, since even an empty list ends in a newline.
std::string packCharacters(const std::vector<std::pair<std::string, std::string>>& files,
                           std::string& error) {
    error.clear();
    json list = json::array();
    for (const auto& [name, text] : files) {
        // Run only as a check, with the result thrown away. It also means the second parse below,
        // which would throw on bad text, gets only text that has already parsed.
        if (!parseCharacter(name, text, error)) {
            error = name + ".json: " + error;
            return {};
        }
        json j = json::parse(text);
        // The file's name replaces any "name" written inside it. Other keys, even ones the reader
        // ignores, are carried over as they are.
        j["name"] = name;
        list.push_back(std::move(j));
    }
    return json{{"characters", list}}.dump(1) + "\n";
}

}  // namespace tamago
