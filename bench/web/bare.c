/* The bare SDL2 page the browser benchmark measures the game against: the same SDL2 build, a canvas
 * filling the page at the device's pixel ratio, and frames that draw `sprites` textured squares (0: one
 * cleared frame), reporting on the console as the game's trace does. */
#include <SDL.h>
#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>

static SDL_Renderer* renderer;
static SDL_Texture* texture;
static int sprites, frame;

static void draw(void) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_SetRenderDrawColor(renderer, 246, 195, 67, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < sprites; ++i) {
        const SDL_Rect r = {(i * 97) % (w > 256 ? w - 256 : 1), (i * 61) % (h > 256 ? h - 256 : 1), 256, 256};
        SDL_RenderCopy(renderer, texture, NULL, &r);
    }
    SDL_RenderPresent(renderer);
    printf("{\"frame\":%d,\"bare\":true}\n", ++frame);
}

int main(int argc, char** argv) {
    sprites = argc > 1 ? atoi(argv[1]) : 0;
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 540, 960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ((Uint32*)s->pixels)[y * 256 + x] = ((x ^ y) & 16) ? 0xC0FFFFFFu : 0x80402060u;
    texture = SDL_CreateTextureFromSurface(renderer, s);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    emscripten_set_main_loop(draw, 0, 1);
    return 0;
}
