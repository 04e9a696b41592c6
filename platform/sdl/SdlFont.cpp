// The SDL_ttf font service: one opened font per face, streamed from its file by FreeType (never read
// whole into memory) and switched between pixel sizes; line breaking at "\n", at spaces and between CJK
// characters. Faces are found in the program's own font folder (the package ships the faces cut down to
// the game's characters, scripts/font-subsets), else where the system's font package puts them, else
// through fontconfig, whose start-up (reading every configuration file) costs more than the rest of the
// first frame's text.
#include "platform/sdl/SdlFont.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/Files.h"

namespace tamago {

namespace {

struct FaceFile {
    std::string path;
    int index = 0;
};

// Where the Noto CJK package installs the face, and its index in the collection.
struct KnownFace {
    const char* family;
    const char* path;
    int index;
};
// The file of a face cut down to the game's characters, in a font folder (scripts/font-subsets).
constexpr const char* kSubsetFiles[] = {"NotoSansCJKjp-Regular.otf", "NotoSansCJKtc-Regular.otf"};
#ifdef __EMSCRIPTEN__
// The browser has no fonts of its own to offer: the site ships the same faces, cut down to the
// characters it can show (scripts/web-site).
constexpr KnownFace kKnownFaces[] = {
    {"Noto Sans CJK JP", "/fonts/NotoSansCJKjp-Regular.otf", 0},
    {"Noto Sans CJK TC", "/fonts/NotoSansCJKtc-Regular.otf", 0},
};

FaceFile locate(const char*) {
    return {};
}
#else
constexpr KnownFace kKnownFaces[] = {
    {"Noto Sans CJK JP", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0},
    {"Noto Sans CJK TC", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 3},
};

FaceFile locate(const char* family) {
    FaceFile out;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return out;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                out.path = reinterpret_cast<const char*>(file);
                if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return out;
}
#endif

// Length in bytes of the UTF-8 sequence starting with `c` (1 for stray bytes).
size_t utf8Length(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

uint32_t decode(std::string_view s, size_t i, size_t n) {
    const auto b = [&](size_t k) { return uint32_t(static_cast<unsigned char>(s[i + k])); };
    if (i + n > s.size()) return '?';
    switch (n) {
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        default:
            return b(0);
    }
}

bool isWide(uint32_t cp) {
    return cp >= 0x2E80;
}
// Marks that must not begin a line (closing brackets and punctuation).
bool noLineStart(uint32_t cp) {
    static constexpr uint32_t kMarks[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0x300D, 0x300F,
                                          0xFF09, 0x3011, 0x30FC, 0xFF1A, 0xFF1B, 0x2026, 0x30FB};
    return std::find(std::begin(kMarks), std::end(kMarks), cp) != std::end(kMarks);
}

class SdlFontService : public FontService {
  public:
    explicit SdlFontService(std::filesystem::path folder) : folder_(std::move(folder)) {
        if (TTF_WasInit()) {
            ready_ = true;
        } else {
            ready_ = TTF_Init() == 0;
            ownsTtf_ = ready_;
        }
    }
    ~SdlFontService() override {
        for (TTF_Font* font : fonts_)
            if (font) TTF_CloseFont(font);
        if (ownsTtf_) TTF_Quit();
    }

    Vec2 measure(const TextLayoutRequest& req) override {
        TTF_Font* font = open(req.face, req.size);
        if (!font || req.text.empty()) return {};
        const auto lines = breakLines(font, req.text, req.wrapWidth);
        int w = 0;
        for (const auto& l : lines) w = std::max(w, width(font, l));
        return {float(w), float(blockHeight(font, int(lines.size())))};
    }

    std::optional<Image> render(const TextLayoutRequest& req) override {
        TTF_Font* font = open(req.face, req.size);
        if (!font || req.text.empty()) return std::nullopt;
        const auto lines = breakLines(font, req.text, req.wrapWidth);
        std::vector<int> widths;
        int w = 0;
        for (const auto& l : lines) w = std::max(w, widths.emplace_back(width(font, l)));
        const int h = blockHeight(font, int(lines.size()));
        if (w <= 0 || h <= 0) return std::nullopt;
        Image img = Image::blank(w, h, 4);
        for (size_t y = 0; y < size_t(h); ++y)
            for (size_t x = 0; x < size_t(w); ++x) std::memset(img.at(int(x), int(y)), 255, 3);
        const int skip = TTF_FontLineSkip(font);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            SDL_Surface* glyphs =
                TTF_RenderUTF8_Blended(font, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
            if (!glyphs) continue;
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(glyphs);
            if (!rgba) continue;
            const int x0 = req.align == LineAlign::Left     ? 0
                           : req.align == LineAlign::Center ? (w - widths[i]) / 2
                                                            : w - widths[i];
            const int y0 = int(i) * skip;
            SDL_LockSurface(rgba);
            for (int y = 0; y < rgba->h && y0 + y < h; ++y) {
                const auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
                for (int x = 0; x < rgba->w && x0 + x < w; ++x) {
                    if (x0 + x < 0) continue;
                    uint8_t* px = img.at(x0 + x, y0 + y);
                    px[3] = std::max(px[3], row[x * 4 + 3]);
                }
            }
            SDL_UnlockSurface(rgba);
            SDL_FreeSurface(rgba);
        }
        return img;
    }

  private:
    // The face's one font, at `size` pixels.
    TTF_Font* open(FontFace face, int size) {
        if (!ready_ || size <= 0) return nullptr;
        const int f = face == FontFace::TraditionalChinese ? 1 : 0;
        if (!tried_[f]) {
            // A face still on its way (a page fetches the other language's after the title) is tried
            // again once it is here; any other failure is remembered, so it is not retried every frame.
            if (fileOnItsWay(kKnownFaces[f].path)) return nullptr;
            tried_[f] = true;
            if (!folder_.empty())
                fonts_[f] = openFile((folder_ / kSubsetFiles[f]).string(), 0, kKnownFaces[f].family, size);
            if (!fonts_[f]) fonts_[f] = openFace(kKnownFaces[f].family, size);
            sizes_[f] = size;
            // Said once: without the face the texts in it are not drawn, and the game goes on.
            if (!fonts_[f])
                std::fprintf(stderr, "tamago: cannot open the font %s (%s): %s; texts in it are not drawn\n",
                             kKnownFaces[f].family, kKnownFaces[f].path, TTF_GetError());
        }
        TTF_Font* font = fonts_[f];
        if (font && sizes_[f] != size) {
            if (TTF_SetFontSize(font, size) != 0) return nullptr;
            sizes_[f] = size;
        }
        return font;
    }

    // The face in the file, when it is the family's (another build of the package may number its
    // collection otherwise).
    static TTF_Font* openFile(const std::string& path, int index, const char* family, int size) {
        TTF_Font* font = TTF_OpenFontIndex(path.c_str(), size, index);
        if (!font) return nullptr;
        const char* name = TTF_FontFaceFamilyName(font);
        if (name && std::strcmp(name, family) == 0) return font;
        TTF_CloseFont(font);
        return nullptr;
    }

    static TTF_Font* openFace(const char* family, int size) {
        for (const KnownFace& k : kKnownFaces)
            if (std::strcmp(k.family, family) == 0)
                if (TTF_Font* font = openFile(k.path, k.index, family, size)) return font;
        const FaceFile file = locate(family);
        return file.path.empty() ? nullptr : TTF_OpenFontIndex(file.path.c_str(), size, file.index);
    }

    static int width(TTF_Font* font, const std::string& s) {
        int w = 0, h = 0;
        if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
        return w;
    }

    static int blockHeight(TTF_Font* font, int lines) {
        return lines <= 0 ? 0 : (lines - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font);
    }

    static std::vector<std::string> breakLines(TTF_Font* font, std::string_view text, int wrapWidth) {
        std::vector<std::string> out;
        size_t start = 0;
        while (true) {
            const size_t nl = text.find('\n', start);
            const std::string_view para =
                text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            wrap(font, para, wrapWidth, out);
            if (nl == std::string_view::npos) break;
            start = nl + 1;
        }
        return out;
    }

    // Greedy breaking: the last opportunity before the line grows too wide (or the character itself).
    static void wrap(TTF_Font* font, std::string_view para, int wrapWidth, std::vector<std::string>& out) {
        if (wrapWidth <= 0) {
            out.emplace_back(para);
            return;
        }
        std::string line;
        size_t lastBreak = std::string::npos;  // byte offset in `line` where it may be cut
        uint32_t prev = 0;
        for (size_t i = 0; i < para.size();) {
            const size_t n = std::min(utf8Length(static_cast<unsigned char>(para[i])), para.size() - i);
            const uint32_t cp = decode(para, i, n);
            if (!line.empty() && (isWide(cp) || isWide(prev)) && !noLineStart(cp)) lastBreak = line.size();
            std::string candidate = line;
            candidate.append(para.substr(i, n));
            if (!line.empty() && width(font, candidate) > wrapWidth && cp != ' ') {
                const size_t cut = lastBreak != std::string::npos && lastBreak > 0 ? lastBreak : line.size();
                std::string head = line.substr(0, cut);
                while (!head.empty() && head.back() == ' ') head.pop_back();
                out.push_back(std::move(head));
                line = line.substr(cut);
                while (!line.empty() && line.front() == ' ') line.erase(line.begin());
                lastBreak = std::string::npos;
                candidate = line;
                candidate.append(para.substr(i, n));
            }
            line = std::move(candidate);
            if (cp == ' ') lastBreak = line.size();
            prev = cp;
            i += n;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(std::move(line));
    }

    bool ready_ = false;
    std::filesystem::path folder_;
    bool ownsTtf_ = false;
    bool tried_[2] = {false, false};
    TTF_Font* fonts_[2] = {nullptr, nullptr};
    int sizes_[2] = {0, 0};
};

}  // namespace

std::unique_ptr<FontService> createSdlFontService(std::filesystem::path folder) {
    return std::make_unique<SdlFontService>(std::move(folder));
}

}  // namespace tamago
