// One egg dish of the catalogue in one language.
#pragma once

#include <string>

namespace tamago {

struct EggDishData {
    int ID = 0;            // dish number below kEggDishCount, also its position in its list
    int Num = 0;           // minimum score that earns the dish
    std::string Name;      // in the list's language
    std::string FileName;  // base name of the dish's pictures, the same in both languages
    std::string Info;      // three lines joined by "\n"
};

}  // namespace tamago
