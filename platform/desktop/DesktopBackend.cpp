// The desktop program's side of the backend seam (platform/backend/Backend.h).
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/backend/Backend.h"
#include "platform/sdl/SdlBackend.h"

namespace tamago {

void prepareBackendMemory() {
#if defined(__GLIBC__)
    // Pictures, rendered strings and prescaled copies are blocks of 128 KB and more that come and go
    // as scenes change. The allocator maps such blocks on their own and unmaps them when freed, but by
    // default it raises that threshold each time one is freed, so later ones come from the heap,
    // which keeps its peak: the window's memory then climbs at each scene change. A fixed threshold
    // gives every large block back when it goes.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

bool prepareBackendStorage(StorageHandover) {
    return false;  // a desktop's files need no flush, and its own notice tells of another program
}

bool canOpenWindow(EnvFn env) {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* s = env(v); s && *s) return true;
    return false;
}

std::unique_ptr<Backend> createBackend(BackendRequest request, std::string& error) {
    if (request.headless) return createSdlHeadlessBackend(std::move(request), error);
    return createSdlWindowBackend(request, error);
}

void tellStartFailure(const std::string&) {}  // stderr has said it

}  // namespace tamago
