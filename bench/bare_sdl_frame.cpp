// The floor for launch time: a bare SDL program that makes the same off-screen picture a headless run
// draws into (RGBA, software renderer), draws and presents one frame, and quits. bench/launch.sh runs
// it beside the game. Usage: bare_sdl_frame [width height]
#include <SDL.h>

#include <cstdlib>

#include "BareFrame.h"

int main(int argc, char** argv) {
    const int w = argc > 2 ? std::atoi(argv[1]) : 540, h = argc > 2 ? std::atoi(argv[2]) : 960;
    if (w <= 0 || h <= 0) return 2;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return 1;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) return 1;
    drawBareFrame(renderer, w, h);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
}
