// The floor for a window's running cost: a bare SDL program that opens a window of the given size,
// picks its renderer as the game does (an accelerated one with vsync when it runs on a GPU: none without
// /dev/dri, else asked in a child process; otherwise software, drawing into the window's pixels), and draws
// and presents the same static frame 60 times a second until the given seconds have passed.
// bench/window_cost.sh runs it beside the game. Usage: bare_sdl_window [width height [seconds]]
// Prints the renderer it drew with on stderr.
#include <SDL.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "BareFrame.h"

namespace {

// In a child process: 0 when the accelerated renderer runs on a GPU, else 1.
int probe() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) return 1;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    if (std::strncmp(info.name, "opengl", 6) != 0) return 0;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr;
    if (!name) return 1;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader", "swrast"})
        if (std::strstr(name, soft)) return 1;
    return 0;
}

bool hardware() {
    if (const char* named = SDL_getenv("SDL_RENDER_DRIVER"); named && *named)
        return std::strcmp(named, "software") != 0;
    if (access("/dev/dri", F_OK) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(probe());
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int w = argc > 2 ? std::atoi(argv[1]) : 540, h = argc > 2 ? std::atoi(argv[2]) : 960;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 30;
    if (w <= 0 || h <= 0) return 2;
    const bool accelerated = hardware();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    SDL_Renderer* renderer =
        accelerated ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                    : nullptr;
    if (!renderer) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) return 1;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::fprintf(stderr, "bare_sdl_window: %s renderer\n", info.name);
    const Uint64 freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
    double next = 0;
    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        const double now = double(SDL_GetPerformanceCounter() - start) / double(freq);
        if (now >= seconds) break;
        if (now + 0.001 < next) {
            SDL_Delay(Uint32((next - now) * 1000));
            continue;
        }
        next += 1.0 / 60;
        drawBareFrame(renderer, w, h);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
