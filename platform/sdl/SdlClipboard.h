// The system clipboard through SDL (needs the video subsystem, as a window run has).
#pragma once

#include <string>

namespace tamago {

// Answers whether the text reached the clipboard.
bool setSdlClipboardText(const std::string& text);

}  // namespace tamago
