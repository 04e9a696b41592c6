// Text through the CJK fonts: the program's own font folder or the system's fonts, SDL_ttf measures and
// renders.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/ui/Font.h"

namespace tamago {

// Fonts: "Noto Sans CJK JP" for FontFace::Japanese, "Noto Sans CJK TC" for TraditionalChinese.
// Measures and renders nothing when SDL_ttf cannot start or a face is not installed. A face in `folder`
// (NotoSansCJKjp-Regular.otf, NotoSansCJKtc-Regular.otf: the package's, cut down to the game's
// characters) comes before the system's.
std::unique_ptr<FontService> createSdlFontService(std::filesystem::path folder = {});

}  // namespace tamago
