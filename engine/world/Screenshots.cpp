// Screenshots of runs, read back after everything of the frame has been drawn.
#include "engine/world/Screenshots.h"

#include <cstdio>

#include "engine/world/ScreenCapture.h"

namespace tamago {

// Names and writes a PNG of each wanted frame, counting the failures but printing only the first.
std::string ScreenshotWriter::fileName(uint64_t frame) {
    char name[40];
    // Six digits is a minimum: frame 1234567 keeps all seven, and the longest 64-bit number, 20
    // digits, still fits the 40 characters.
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame));
    return name;
}

void ScreenshotWriter::afterFrame(Engine& engine) {
    const uint64_t frame = engine.frame();
    if (!wanted(frame)) return;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (!captureScreenToFile(engine, dir_ / fileName(frame))) {
        if (failures_++ == 0)
            std::fprintf(stderr, "tamago: cannot write the screenshot %s\n",
                         (dir_ / fileName(frame)).string().c_str());
    }
}

}  // namespace tamago
