// The one way the game's screens play a sound by name: through the library's player, if the scene has
// one. A name the player lacks (a sound missing from the resource folder) is a content error, said
// once per name on stderr; the game goes on silent.
#pragma once

#include <string>

namespace tamago {

class Engine;

// A sound effect (PlaySE). No player (a test scene): nothing.
void playSE(Engine& engine, const std::string& name);
// Music (PlayBGM with no repeat count when `fadeInFrames` is 0, PlayBGMFadIn over that many frames).
void playBGM(Engine& engine, const std::string& name, int fadeInFrames = 0);

}  // namespace tamago
