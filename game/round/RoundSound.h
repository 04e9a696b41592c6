// The round's sounds go through the library's player by clip name.
#pragma once

#include <string>

namespace tamago {

class Engine;

// Plays effect `name` through QabLib_Audio. A round without the player (a test scene) stays silent;
// a name the player lacks is a content error, reported once per name instead of ending the game.
void playRoundSE(Engine& engine, const std::string& name);

}  // namespace tamago
