// The game's sound calls, each reporting a missing sound once per name.
#include "game/shell/GameSound.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "lib/core/QabLib_Audio.h"

namespace tamago {

namespace {

// Each sound call wraps its player call in a lambda and hands it to playNamed, which finds the
// player, runs the lambda and deals with a rejected name. The lambda runs before playNamed
// returns, so capturing the arguments by reference is enough.
template <class Play>
void playNamed(Engine& engine, Play play) {
    QabLib_Audio* audio = QabLib_Audio::Instance(engine);
    if (!audio) return;
    // Only std::invalid_argument counts as a content problem; other exceptions pass on to the
    // caller.
    try {
        play(*audio);
    } catch (const std::invalid_argument& e) {
        engine.tellContentProblem(std::string("sound ") + e.what());  // once a run per name
    }
}

}  // namespace

void playSE(Engine& engine, const std::string& name) {
    playNamed(engine, [&](QabLib_Audio& audio) { audio.PlaySE(name); });
}

void playBGM(Engine& engine, const std::string& name, int fadeInFrames) {
    playNamed(engine, [&](QabLib_Audio& audio) {
        // A negative frame count takes the same path as 0 and starts without a fade.
        if (fadeInFrames > 0)
            audio.PlayBGMFadIn(name, fadeInFrames);
        else
            audio.PlayBGM(name, 0);
    });
}

void playBGMOnTheBar(Engine& engine, const std::string& name, int fadeFrames, bool whereLeft) {
    playNamed(engine, [&](QabLib_Audio& audio) { audio.PlayBGMOnNextBar(name, fadeFrames, whereLeft); });
}

void playBGMWhereLeft(Engine& engine, const std::string& name, int fadeInFrames) {
    playNamed(engine, [&](QabLib_Audio& audio) { audio.PlayBGMFadInWhereLeft(name, fadeInFrames); });
}

}  // namespace tamago
