// The backends on SDL (platform/backend/Backend.h): the headless runner drawing off-screen and the
// desktop window; platform/desktop chooses between them, and the page (platform/web) builds on the
// window.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/Backend.h"

namespace tamago {

// The request's off-screen picture, its input script and safe area; shares go into the trace only.
std::unique_ptr<Backend> createSdlHeadlessBackend(BackendRequest request, std::string& error);
// A window of the request's size (logical pixels), keeping crash and bug reports (F12); shares go to
// the clipboard and the pictures folder, an exported save beside the data folder. None, with one
// sentence in `error`, when it cannot open.
std::unique_ptr<Backend> createSdlWindowBackend(const BackendRequest& request, std::string& error);

}  // namespace tamago
