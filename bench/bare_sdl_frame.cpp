// The floor for launch time: a bare SDL program that makes the same off-screen picture a headless run
// draws into (RGBA, software renderer), draws and presents one frame, and quits. bench/launch.sh runs
// it beside the game. Usage: bare_sdl_frame [width height]
#include <SDL.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const int w = argc > 2 ? std::atoi(argv[1]) : 540, h = argc > 2 ? std::atoi(argv[2]) : 960;
    if (w <= 0 || h <= 0) return 2;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return 1;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 0xfb, 0xe3, 0xc4, 0xff);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 0x3d, 0x3f, 0x46, 0xff);
    const SDL_Rect box{w / 4, h / 4, w / 2, h / 2};
    SDL_RenderFillRect(renderer, &box);
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
}
