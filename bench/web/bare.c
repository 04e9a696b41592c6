/* The bare SDL2 page the browser benchmark measures the game against: the same SDL2 build, a canvas
 * filling the page at the device's pixel ratio, and a renderer made as the game's window makes it.
 *   bare.js                          clears and presents each frame (the floor for start-up)
 *   bare.js replay LIST PICTURES     draws the frames of a draw list written by the game's headless
 *                                    run (--draw-list-at; engine/world/DrawList.h has the
 *                                    format) over and over, one a frame: the same pictures, rectangles,
 *                                    mods, blends, flips, turns, clips and order as the game's frames,
 *                                    with nothing of the game around them
 * Its first frame says so on the console as the game's trace does ({"frame":1,...}). */
#include <SDL.h>
#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Replays a recorded draw list through a plain SDL renderer, or just clears the canvas when no
   list is given. main makes the window and renderer, then load turns the text list into flat
   arrays: the items, their vertices and indices in shared pools, and a table of where each frame
   starts. After that draw runs once per browser frame, sends one recorded frame's items to SDL in
   list order and wraps round to the first. The renderer must exist before load runs, as the
   pictures are uploaded while the list is read. */
enum { CLEAR, CLIP, NOCLIP, COPY, FILL, TRIANGLES, FRAME };

/* One entry of the list; kind says which fields count, and add leaves the rest zero. CLIP keeps
   its rectangle in source. TRIANGLES points into the shared pools: first and count for its
   vertices, firstIndex and indices for its indices. */
typedef struct {
    int kind, picture, blend, flip, first, count, firstIndex, indices;
    SDL_Rect source;
    SDL_FRect dest;
    float angle;
    Uint8 rgba[4];
} Item;

static SDL_Renderer* renderer;
static SDL_Texture** textures;
static int pictures;
static Item* items;
static int itemCount, itemCap;
static SDL_Vertex* vertices;
static int vertexCount, vertexCap;
static int* indices;
static int indexCount, indexCap;
static int* frameStarts; /* item index of each frame's first item, and one past the last */
static int frameCount, frame, shown;

/* Doubles the capacity, or jumps straight to need when that is more: from 8, a need of 9 gives 16
   and a need of 20 gives 20. The block may move, so pointers into the old one are dead after a
   call that grows it. */
static void* grow(void* p, int* cap, int need, size_t size) {
    if (need <= *cap) return p;
    *cap = need > 2 * *cap ? need : 2 * *cap;
    p = realloc(p, (size_t)*cap * size);
    if (!p) {
        fprintf(stderr, "bare: out of memory\n");
        exit(1);
    }
    return p;
}

/* The returned pointer holds until the next add, which may move the array. */
static Item* add(int kind) {
    items = grow(items, &itemCap, itemCount + 1, sizeof(Item));
    Item* it = &items[itemCount++];
    memset(it, 0, sizeof *it);
    it->kind = kind;
    return it;
}

/* An id outside the loaded pictures gives NULL, which drawItems takes as no texture: a COPY is
   skipped and TRIANGLES are drawn in their vertex colours alone. */
static SDL_Texture* texture(int id) {
    return id >= 0 && id < pictures ? textures[id] : NULL;
}

/* Reads the list and uploads its pictures; 0 when it cannot. */
static int load(const char* list, const char* pixels) {
    FILE* in = fopen(list, "r");
    FILE* px = fopen(pixels, "rb");
    if (!in || !px) return 0;
    char line[512];
    int w, h, id, channels, fcount = 0, fcap = 0;
    long offset;
    while (fgets(line, sizeof line, in)) {
        Item* it;
        int n, r, g, b, a;
        if (sscanf(line, "size %d %d", &w, &h) == 2) {
            printf("bare: a draw list of %dx%d pixels\n", w, h);
        } else if (sscanf(line, "picture %d %d %d %d %ld", &id, &w, &h, &channels, &offset) == 5) {
            /* Ids must run 0, 1, 2 and so on in file order, since a picture's id is its place in
               textures. */
            if (id != pictures || w <= 0 || h <= 0 || (channels != 3 && channels != 4)) return 0;
            const size_t bytes = (size_t)w * h * channels;
            void* data = malloc(bytes);
            /* The rows lie packed with no padding: 64 x 32 pixels with 4 channels are 8,192 bytes
               from offset on, uploaded with a pitch of 256. */
            if (!data || fseek(px, offset, SEEK_SET) != 0 || fread(data, 1, bytes, px) != bytes) return 0;
            SDL_Texture* t = SDL_CreateTexture(renderer,
                                               channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24,
                                               SDL_TEXTUREACCESS_STATIC, w, h);
            if (!t) return 0;
            SDL_UpdateTexture(t, NULL, data, w * channels);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            free(data);
            textures = realloc(textures, (size_t)(pictures + 1) * sizeof *textures);
            textures[pictures++] = t;
        } else if (sscanf(line, "frame %d", &n) == 1) {
            /* Room for this start and for the closing entry written after the loop, hence two more
               than the count so far. */
            frameStarts = grow(frameStarts, &fcap, fcount + 2, sizeof(int));
            frameStarts[fcount++] = itemCount;
        } else if (sscanf(line, "clear %d %d %d %d", &r, &g, &b, &a) == 4) {
            it = add(CLEAR);
            it->rgba[0] = r, it->rgba[1] = g, it->rgba[2] = b, it->rgba[3] = a;
        } else if (strncmp(line, "clip none", 9) == 0) {
            add(NOCLIP);
        } else if (sscanf(line, "clip %d %d %d %d", &r, &g, &b, &a) == 4) {
            it = add(CLIP);
            it->source = (SDL_Rect){r, g, b, a};
        } else if (strncmp(line, "copy ", 5) == 0) {
            it = add(COPY);
            if (sscanf(line + 5, "%d %d %d %d %d %f %f %f %f %f %d %d %d %d %d %d", &it->picture, &it->source.x,
                       &it->source.y, &it->source.w, &it->source.h, &it->dest.x, &it->dest.y, &it->dest.w,
                       &it->dest.h, &it->angle, &it->flip, &r, &g, &b, &a, &it->blend) != 16)
                return 0;
            it->rgba[0] = r, it->rgba[1] = g, it->rgba[2] = b, it->rgba[3] = a;
        } else if (strncmp(line, "fill ", 5) == 0) {
            it = add(FILL);
            if (sscanf(line + 5, "%f %f %f %f %d %d %d %d %d", &it->dest.x, &it->dest.y, &it->dest.w, &it->dest.h,
                       &r, &g, &b, &a, &it->blend) != 9)
                return 0;
            it->rgba[0] = r, it->rgba[1] = g, it->rgba[2] = b, it->rgba[3] = a;
        } else if (strncmp(line, "triangles ", 10) == 0) {
            it = add(TRIANGLES);
            int nv, ni;
            if (sscanf(line + 10, "%d %d %d %d", &it->picture, &it->blend, &nv, &ni) != 4 || nv <= 0 || ni < 0)
                return 0;
            /* The pool totals so far are where this batch begins: after an earlier batch of 4
               vertices and 6 indices, the next has first 4 and firstIndex 6. */
            it->first = vertexCount, it->count = nv, it->firstIndex = indexCount, it->indices = ni;
            vertices = grow(vertices, &vertexCap, vertexCount + nv, sizeof(SDL_Vertex));
            for (int i = 0; i < nv; ++i) {
                SDL_Vertex* v = &vertices[vertexCount++];
                if (!fgets(line, sizeof line, in) || sscanf(line, "%f %f %d %d %d %d %f %f", &v->position.x,
                                                            &v->position.y, &r, &g, &b, &a, &v->tex_coord.x,
                                                            &v->tex_coord.y) != 8)
                    return 0;
                v->color = (SDL_Color){r, g, b, a};
            }
            /* Indices count from the batch's own first vertex, not from the start of the pool, so
               they must lie between 0 and nv - 1. */
            indices = grow(indices, &indexCap, indexCount + ni, sizeof(int));
            for (int i = 0; i < ni; ++i)
                if (fscanf(in, "%d", &indices[indexCount++]) != 1 || indices[indexCount - 1] < 0 ||
                    indices[indexCount - 1] >= nv)
                    return 0;
            /* fscanf stops right after the last number, so this steps over the line end. With ni
               at 0 the list must still hold a line here. */
            if (!fgets(line, sizeof line, in)) return 0; /* the rest of the indices' line */
        }
    }
    fclose(in);
    fclose(px);
    if (fcount == 0) return 0;
    /* The closing entry lets draw find a frame's end as the next frame's start: frames of 3 and 5
       items give 0, 3, 8, and the second one draws items 3 to 7. */
    frameStarts[fcount] = itemCount;
    frameCount = fcount;
    return 1;
}

static SDL_BlendMode blendMode(int blend) {
    return blend == 1 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

static void drawItems(int from, int to) {
    for (int i = from; i < to; ++i) {
        const Item* it = &items[i];
        SDL_Texture* t = texture(it->picture);
        switch (it->kind) {
            case CLEAR:
                SDL_SetRenderDrawColor(renderer, it->rgba[0], it->rgba[1], it->rgba[2], it->rgba[3]);
                SDL_RenderClear(renderer);
                break;
            case CLIP:
                /* The renderer keeps a clip for the items that follow, into the next frame too,
                   until another CLIP or NOCLIP changes it. */
                SDL_RenderSetClipRect(renderer, &it->source);
                break;
            case NOCLIP:
                SDL_RenderSetClipRect(renderer, NULL);
                break;
            case COPY:
                if (!t) break;
                /* Colour, alpha and blend are state of the texture, which other items may share,
                   so they are set again before every copy. */
                SDL_SetTextureColorMod(t, it->rgba[0], it->rgba[1], it->rgba[2]);
                SDL_SetTextureAlphaMod(t, it->rgba[3]);
                SDL_SetTextureBlendMode(t, blendMode(it->blend));
                SDL_RenderCopyExF(renderer, t, &it->source, &it->dest, it->angle, NULL, (SDL_RendererFlip)it->flip);
                break;
            case FILL:
                SDL_SetRenderDrawColor(renderer, it->rgba[0], it->rgba[1], it->rgba[2], it->rgba[3]);
                SDL_SetRenderDrawBlendMode(renderer, blendMode(it->blend));
                SDL_RenderFillRectF(renderer, &it->dest);
                break;
            case TRIANGLES:
                /* SDL takes the blend mode from the texture when there is one, and from the
                   renderer's draw state when there is none. */
                if (t)
                    SDL_SetTextureBlendMode(t, blendMode(it->blend));
                else
                    SDL_SetRenderDrawBlendMode(renderer, blendMode(it->blend));
                /* The vertex pointer is moved to the batch's first vertex to suit its own
                   numbering. Without indices SDL takes the vertices in order, three to a triangle. */
                SDL_RenderGeometry(renderer, t, vertices + it->first, it->count,
                                   it->indices ? indices + it->firstIndex : NULL, it->indices);
                break;
        }
    }
}

static void draw(void) {
    if (frameCount > 0) {
        drawItems(frameStarts[frame], frameStarts[frame + 1]);
        frame = (frame + 1) % frameCount;
    } else {
        SDL_SetRenderDrawColor(renderer, 246, 195, 67, 255);
        SDL_RenderClear(renderer);
    }
    SDL_RenderPresent(renderer);
    /* Told after the first present, so the line marks a frame that has been handed over, and told
       once however often the list repeats. */
    if (++shown == 1) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        printf("{\"frame\":1,\"bare\":true,\"size\":[%d,%d],\"frames\":%d,\"pictures\":%d}\n", w, h, frameCount,
               pictures);
    }
}

int main(int argc, char** argv) {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 540, 960, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    /* Without the replay arguments load does not run, frameCount stays 0 and draw falls back to
       the plain clear. */
    if (argc > 3 && strcmp(argv[1], "replay") == 0 && !load(argv[2], argv[3])) {
        fprintf(stderr, "bare: cannot read the draw list %s with %s\n", argv[2], argv[3]);
        return 1;
    }
    /* A rate of 0 follows the browser's animation frames, and the last argument keeps the call
       from returning, so the window and the loaded list live on. */
    emscripten_set_main_loop(draw, 0, 1);
    return 0;
}
