// Text through the system's CJK fonts: fontconfig finds the files, SDL_ttf measures and renders.
#pragma once

#include <memory>

#include "engine/ui/Font.h"

namespace tamago {

// Fonts: "Noto Sans CJK JP" for FontFace::Japanese, "Noto Sans CJK TC" for TraditionalChinese.
// Measures and renders nothing when SDL_ttf cannot start or a face is not installed.
std::unique_ptr<FontService> createSdlFontService();

}  // namespace tamago
