// Indexed PNG writing (stored deflate blocks: the pictures are small and the bytes need no codec) and
// the palette cut.
#include "tools/qabanim/src/PalettePng.h"

#include <stdexcept>

namespace tamago::qabanim {

namespace {

// Reduces an RGBA picture to an indexed PNG whose palette can be taken out and replaced. Each key
// colour owns 15 consecutive palette entries, one per opacity level, after a shared transparent
// entry 0. Opacity lives in its own chunk, so recolouring changes only the palette chunk.
// encodeIndexed must produce the PNG first, because splitPalette relies on its exact chunk order
// and sizes. With 16 keys the indexes end at 240, which still fits a byte.
constexpr int kAlphaLevels = 15;

// Returns the running value without the final inversion; chunk applies that.
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    be32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, which is why start is taken
    // after the length is written.
    be32(out, crc32(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z{0x78, 0x01};
    size_t pos = 0;
    // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465. The
    // loop runs at least once because the stream needs a final block even for no data.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n)), z.push_back(uint8_t(n >> 8));
        // The format wants the length repeated with its bits inverted, low byte first like the
        // length itself.
        z.push_back(uint8_t(~n)), z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(pos), raw.begin() + std::ptrdiff_t(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes, which ends a zlib stream, high byte first.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    be32(z, b << 16 | a);
    return z;
}

std::vector<uint8_t> plte(const std::vector<Rgb8>& colours) {
    std::vector<uint8_t> p{0, 0, 0};  // index 0: fully transparent
    for (const Rgb8& c : colours)
        for (int level = 0; level < kAlphaLevels; ++level) p.insert(p.end(), c.begin(), c.end());
    return p;
}

}  // namespace

Rgb8 parseColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#')
        throw std::invalid_argument("colour \"" + text + "\" is not #rrggbb");
    Rgb8 c{};
    for (int i = 0; i < 3; ++i) {
        const std::string part = text.substr(size_t(1 + 2 * i), 2);
        size_t used = 0;
        const unsigned long v = std::stoul(part, &used, 16);
        // Catches pairs such as "1g", where stoul stops after one digit.
        if (used != 2) throw std::invalid_argument("colour \"" + text + "\" is not #rrggbb");
        c[size_t(i)] = uint8_t(v);
    }
    return c;
}

std::vector<uint8_t> encodeIndexed(const Rgba& pic, const std::vector<Rgb8>& keys) {
    if (keys.empty() || keys.size() > 16) throw std::invalid_argument("between 1 and 16 key colours");
    if (pic.width <= 0 || pic.height <= 0 || pic.pixels.size() < size_t(pic.width) * size_t(pic.height) * 4)
        throw std::invalid_argument("an empty picture");
    std::vector<uint8_t> raw;
    raw.reserve(size_t(pic.height) * size_t(pic.width + 1));
    for (int y = 0; y < pic.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < pic.width; ++x) {
            const uint8_t* p = &pic.pixels[(size_t(y) * size_t(pic.width) + size_t(x)) * 4];
            // Rounds alpha to the nearest level: 128 gives (1920 + 127) / 255 = 8, and alpha 8 or
            // less gives 0, which drops the pixel's colour.
            const int level = (p[3] * kAlphaLevels + 127) / 255;  // 0..15
            if (level == 0) {
                raw.push_back(0);
                continue;
            }
            size_t best = 0;
            long bestD = -1;
            for (size_t k = 0; k < keys.size(); ++k) {
                const long dr = long(p[0]) - keys[k][0], dg = long(p[1]) - keys[k][1],
                           db = long(p[2]) - keys[k][2];
                const long d = dr * dr + dg * dg + db * db;
                // The strict comparison gives a tie to the earlier key.
                if (bestD < 0 || d < bestD) bestD = d, best = k;
            }
            // Level 8 of the second key gives 1 + 15 + 7 = 23, and entry 23 of the tRNS chunk
            // holds its alpha, 136.
            raw.push_back(uint8_t(1 + best * kAlphaLevels + size_t(level - 1)));
        }
    }
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    be32(ihdr, uint32_t(pic.width));
    be32(ihdr, uint32_t(pic.height));
    // 8 bits per index, colour type 3 (palette), then default compression, default filtering and
    // no interlacing.
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "PLTE", plte(keys));
    std::vector<uint8_t> trns{0};
    for (size_t k = 0; k < keys.size(); ++k)
        for (int level = 1; level <= kAlphaLevels; ++level)
            trns.push_back(uint8_t(level * 255 / kAlphaLevels));
    chunk(png, "tRNS", trns);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", {});
    return png;
}

PalettePattern splitPalette(const std::vector<uint8_t>& png, const std::vector<Rgb8>& colours) {
    constexpr size_t kAt = 33;  // signature 8 + IHDR chunk 25
    if (png.size() < kAt + 12 || std::string(png.begin() + kAt + 4, png.begin() + kAt + 8) != "PLTE")
        throw std::invalid_argument("the palette chunk doesn't follow the header");
    const size_t len =
        size_t(png[kAt]) << 24 | size_t(png[kAt + 1]) << 16 | size_t(png[kAt + 2]) << 8 | png[kAt + 3];
    // Equal length means equal indexes: two colours need 3 + 2 * 45 = 93 bytes. Another count
    // would leave pixels pointing at the wrong entries.
    if (len != 3 + colours.size() * 3 * kAlphaLevels)
        throw std::invalid_argument("one colour per key colour");
    PalettePattern out;
    out.pattern.assign(png.begin(), png.begin() + kAt);
    // Skips the whole chunk: its data and the 12 bytes of length, type and checksum.
    out.pattern.insert(out.pattern.end(), png.begin() + std::ptrdiff_t(kAt + 12 + len), png.end());
    // The palette entry starts with the offset where its chunk belongs; putting the rest in there
    // makes the pattern a complete PNG again.
    out.palette.push_back(uint8_t(kAt));
    chunk(out.palette, "PLTE", plte(colours));
    return out;
}

}  // namespace tamago::qabanim
