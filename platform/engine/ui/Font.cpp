// Font choice by language and the cache of rendered strings.
#include "platform/engine/ui/Font.h"

#include <map>
#include <tuple>

#include "platform/engine/Engine.h"

namespace tamago {

FontFace fontFaceFor(SystemLanguage language) {
    return language == SystemLanguage::ChineseTraditional || language == SystemLanguage::Chinese
               ? FontFace::TraditionalChinese
               : FontFace::Japanese;
}

struct TextCache::Impl {
    using Key = std::tuple<std::string, int, int, int, int>;
    // Entries sit in map nodes, so a pointer handed out by get stays valid while other texts are
    // added, until trim erases that entry.
    std::map<Key, Entry> entries;
};

TextCache::TextCache() : impl_(std::make_unique<Impl>()) {}
TextCache::~TextCache() = default;

size_t TextCache::size() const {
    return impl_->entries.size();
}

// Answers null for empty text, a size of zero or less, or a failed render or upload. Failures are
// not stored, so the next call tries again.
const TextCache::Entry* TextCache::get(Engine& engine, const TextLayoutRequest& req) {
    if (req.text.empty() || req.size <= 0) return nullptr;
    Impl::Key key{std::string(req.text), req.size, int(req.face), req.wrapWidth, int(req.align)};
    auto it = impl_->entries.find(key);
    if (it == impl_->entries.end()) {
        FontService* fonts = engine.service<FontService>();
        if (!fonts) return nullptr;
        auto image = fonts->render(req);
        if (!image || image->empty()) return nullptr;
        Entry e;
        e.width = image->width;
        e.height = image->height;
        e.texture = engine.graphics().upload(*image);
        if (!e.texture) return nullptr;
        it = impl_->entries.emplace(std::move(key), std::move(e)).first;
    }
    // Hits and new entries are both stamped, which keeps text in use from ageing out in trim.
    it->second.lastFrame = engine.frame();
    return &it->second;
}

void TextCache::trim(uint64_t currentFrame, uint64_t frames) {
    // With frames 60, an entry last used at frame 100 stays at 160 and goes at 161. The
    // subtraction is unsigned, so currentFrame must not be behind lastFrame.
    for (auto it = impl_->entries.begin(); it != impl_->entries.end();)
        it = currentFrame - it->second.lastFrame > frames ? impl_->entries.erase(it) : std::next(it);
}

}  // namespace tamago
