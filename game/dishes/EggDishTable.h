// The rows of the dish table (game/dishes/EggDishes.tsv), which the build writes into EggDishTable.cpp;
// a row's index is the dish's number and its save flag.
#pragma once

#include "game/progress/EggDishFlags.h"

namespace tamago {

struct EggDishRow {
    int num;               // minimum score that earns the dish
    const char* fileName;  // base name of the dish's pictures, the same in both languages
    const char* name[2];   // [0] Japanese, [1] Traditional Chinese
    const char* info[2];   // three lines joined by "\n", in the same two languages
};

extern const EggDishRow kEggDishRows[kEggDishCount];

}  // namespace tamago
