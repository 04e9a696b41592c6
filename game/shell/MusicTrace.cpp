// The music channel of the library's audio player, read once per frame for the trace.
#include "game/shell/MusicTrace.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "lib/core/QabLib_Audio.h"

namespace tamago {

void MusicTrace::afterFrame(Engine& engine) {
    if (!engine.trace().enabled()) return;
    QabLib_Audio* audio = QabLib_Audio::Instance(engine);
    AudioSource* source = audio ? audio->bgmSource : nullptr;
    const bool playing = source && source->clip && source->isPlaying();
    engine.trace().set("music", playing ? source->clip->name.c_str() : "none");
    engine.trace().set("musicGain", playing ? source->finalGain() : 0.0f);
    engine.trace().set("musicAt", TraceValue(playing ? source->time() : 0.0));
}

}  // namespace tamago
