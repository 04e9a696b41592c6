// The static frame both bare SDL programs draw and present: a cleared screen with a filled box over its
// middle half.
#pragma once

#include <SDL.h>

inline void drawBareFrame(SDL_Renderer* renderer, int w, int h) {
    SDL_SetRenderDrawColor(renderer, 0xfb, 0xe3, 0xc4, 0xff);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 0x3d, 0x3f, 0x46, 0xff);
    const SDL_Rect box{w / 4, h / 4, w / 2, h / 2};
    SDL_RenderFillRect(renderer, &box);
    SDL_RenderPresent(renderer);
}
