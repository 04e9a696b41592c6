// The dish descriptions shown in the collection's info window, by language index and dish number.
#pragma once

namespace tamago {

inline constexpr int kEggDishCount = 42;

// Three lines joined by "\n", each at most 13 characters; [0] Japanese, [1] Traditional Chinese.
extern const char* const kEggDishInfo[2][kEggDishCount];

}  // namespace tamago
