// Decoding through IMG_Load_RW and encoding through IMG_SavePNG_RW into memory.
#include "platform/sdl/SdlImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>

#include "platform/engine/Graphics.h"

namespace tamago {

namespace {

// An SDL stream that appends everything written to a byte vector.
struct VectorSink {
    static SDL_RWops* open(std::vector<uint8_t>& out) {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) return nullptr;
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = &out;
        rw->hidden.unknown.data2 = nullptr;
        rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(buffer(c).size()); };
        rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
            Sint64 base = whence == RW_SEEK_SET   ? 0
                          : whence == RW_SEEK_CUR ? position(c)
                                                  : Sint64(buffer(c).size());
            const Sint64 p = base + offset;
            if (p < 0) return SDL_SetError("seek before the start");
            setPosition(c, p);
            return p;
        };
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        rw->write = [](SDL_RWops* c, const void* data, size_t size, size_t n) -> size_t {
            auto& b = buffer(c);
            const size_t bytes = size * n, at = size_t(position(c));
            if (b.size() < at + bytes) b.resize(at + bytes);
            std::memcpy(b.data() + at, data, bytes);
            setPosition(c, Sint64(at + bytes));
            return n;
        };
        rw->close = [](SDL_RWops* c) -> int {
            SDL_FreeRW(c);
            return 0;
        };
        return rw;
    }
    static std::vector<uint8_t>& buffer(SDL_RWops* c) {
        return *static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1);
    }
    static Sint64 position(SDL_RWops* c) {
        return Sint64(reinterpret_cast<intptr_t>(c->hidden.unknown.data2));
    }
    static void setPosition(SDL_RWops* c, Sint64 p) {
        c->hidden.unknown.data2 = reinterpret_cast<void*>(intptr_t(p));
    }
};

}  // namespace

SdlImageCodec::SdlImageCodec() {
    IMG_Init(IMG_INIT_PNG);
}

std::optional<Image> SdlImageCodec::decode(std::span<const uint8_t> bytes) {
    // Only PNG is read, and only after its header has declared a size worth decoding.
    if (!pictureHeaderProblem(bytes).empty() || bytes.size() > size_t(INT32_MAX)) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return std::nullopt;
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, "PNG");
    if (!loaded) return std::nullopt;
    // Pictures with alpha come out of the decoder as RGBA already: then there is nothing to convert.
    SDL_Surface* rgba = loaded->format->format == SDL_PIXELFORMAT_RGBA32
                            ? loaded
                            : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba != loaded) SDL_FreeSurface(loaded);
    if (!rgba) return std::nullopt;
    Image img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.channels = 4;
    const size_t row = size_t(rgba->w) * 4;
    img.pixels.reserve(row * size_t(rgba->h));  // filled row by row rather than zeroed first
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* from = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        img.pixels.insert(img.pixels.end(), from, from + row);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

std::optional<std::vector<uint8_t>> SdlImageCodec::encodePng(const Image& image) {
    if (image.empty() || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() < size_t(image.width) * image.height * image.channels)
        return std::nullopt;
    const Uint32 format = image.channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    // The surface only borrows the pixels; IMG_SavePNG_RW does not write to them.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()),
                                                        image.width, image.height, image.channels * 8,
                                                        image.width * image.channels, format);
    if (!s) return std::nullopt;
    std::vector<uint8_t> out;
    SDL_RWops* rw = VectorSink::open(out);
    const int rc = rw ? IMG_SavePNG_RW(s, rw, 1) : -1;
    SDL_FreeSurface(s);
    if (rc != 0 || out.empty()) return std::nullopt;
    return out;
}

}  // namespace tamago
