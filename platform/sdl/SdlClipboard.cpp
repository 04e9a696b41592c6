// SDL's clipboard call behind a plain function, so the share plug-in needs no SDL header.
#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

namespace tamago {

bool setSdlClipboardText(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace tamago
