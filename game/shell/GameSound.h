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
// The tune fading in from where it last stopped (its start the first time): a tune that comes back, after
// a mood or a retry, goes on instead of starting again at its first bar.
void playBGMWhereLeft(Engine& engine, const std::string& name, int fadeInFrames);
// A change of tune on the beat: on the playing tune's next bar line `name` enters (from where it was left
// when `whereLeft`) and the two cross, each fading over `fadeFrames`.
void playBGMOnTheBar(Engine& engine, const std::string& name, int fadeFrames, bool whereLeft);

}  // namespace tamago
