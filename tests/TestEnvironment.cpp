// Linked into every test program: tests never need a display or a sound card, and find the built
// resources. Values already set by whoever runs the tests are kept.
#include <cstdlib>

namespace {

const bool kEnvironmentReady = [] {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("TAMAGO_RESOURCES", TAMAGO_RESOURCES_DIR, 0);
    return true;
}();

}  // namespace
