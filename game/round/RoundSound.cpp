// The round's sound calls.
#include "game/round/RoundSound.h"

#include <cstdio>
#include <set>
#include <stdexcept>

#include "lib/core/QabLib_Audio.h"

namespace tamago {

// Plays a sound effect by name and turns the player's invalid_argument for a bad name into a
// message on stderr.
void playRoundSE(Engine& engine, const std::string& name) {
    QabLib_Audio* audio = QabLib_Audio::Instance(engine);
    if (!audio) return;
    try {
        audio->PlaySE(name);
    } catch (const std::invalid_argument& e) {
        static std::set<std::string> reported;
        // insert reports true just for a new name, so repeats stay quiet for the whole process.
        if (reported.insert(name).second) std::fprintf(stderr, "tamago: sound %s\n", e.what());
    }
}

}  // namespace tamago
