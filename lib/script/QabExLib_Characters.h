// The characters of a story as data: one file per character (assets/events/characters/<name>.json)
// holds its pictures, where its eye and mouth strips sit, how it blinks and moves its mouth, its name
// plate in each language and its named expressions. The assembler reads the files to turn
// `face egg, shock` into face and expression numbers; the build packs them into one list
// (bin/story_characters.json) from which a story scene makes its faces. A character's face number
// is its place in that list: the files in the order of their names.
//
// A character file:
//   {
//     "names": {"ja": "たまご", "zh-Hant": "蛋蛋"},      name plate by language ("ja" is the fallback)
//     "base": "story/egg_base",                          base picture (texture/story/egg_base.png)
//     "eyes":  {"at": [60, 118], "width": 120, "cell": 40, "cells": 3, "blink": 1,
//               "strips": ["story/egg_eyes_normal", "story/egg_eyes_shock"]},
//     "mouth": {"at": [90, 190], "width": 60, "cell": 36, "cells": 3, "talk": 1,
//               "strips": ["story/egg_mouth_smile", "story/egg_mouth_shock"]},
//     "expressions": {"normal": [0, 0], "shock": [1, 1]}  expression: [eye strip, mouth strip]
//   }
// "at" is the strip's top-left on the base picture, "width" and "cell" a cell's size, "cells" the
// cells of a strip (open to closed eyes, closed to open mouth); "blink" and "talk" choose the blink
// and lip rhythm (0 still, 1 single, 2 double).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamago {

class QabExLib_Face;

struct StoryCharacter {
    struct Strips {
        std::array<int32_t, 2> at{};
        int32_t width = 0, cell = 0, cells = 1, rhythm = 0;
        std::vector<std::string> pictures;
    };
    std::string name;  // the file's name without ".json": how scripts name the character
    std::map<std::string, std::string> names;
    std::string base;
    Strips eyes, mouth;
    std::vector<std::pair<std::string, std::array<int32_t, 2>>> expressions;  // by name

    // The plate name for a language ("ja", "zh-Hant", ...), else the Japanese one, else the file name.
    std::string plateName(const std::string& language) const;
    // The expression's [eye, mouth], none when the character has no such expression.
    std::optional<std::array<int32_t, 2>> expression(std::string_view name) const;
    // Sets up a face from it (fastInit2, strips and their cells, rhythms).
    void makeFace(QabExLib_Face& face, const std::string& language) const;
};

// One character file; the error names the field ("" on success).
std::optional<StoryCharacter> parseCharacter(std::string_view name, std::string_view json,
                                             std::string& error);
// The packed list (bin/story_characters.json: {"characters": [ {"name": ..., ...file...}, ... ]}).
std::optional<std::vector<StoryCharacter>> parseCharacterList(std::string_view json, std::string& error);
// The packed list of characters, in their order, as text.
std::string packCharacters(const std::vector<std::pair<std::string, std::string>>& nameAndJson,
                           std::string& error);

}  // namespace tamago
