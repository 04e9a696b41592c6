// Build settings lookup by dotted path.
#include "game/shell/BuildSettings.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace tamago {

// Reads and parses the settings file afresh on every call, then walks down one object per path
// part.
std::string buildSetting(Engine& engine, std::string_view dottedPath) {
    auto text = engine.resources().readText("settings/build.json");
    if (!text) return {};
    // Parsing without exceptions turns bad JSON into a discarded value, which is no object, so the
    // loop returns empty.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    const nlohmann::json* at = &doc;
    size_t start = 0;
    // "share.hashTag" takes "share" first, moves start to 6, then takes "hashTag" and stops.
    while (start <= dottedPath.size()) {
        const size_t dot = dottedPath.find('.', start);
        const std::string key(
            dottedPath.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!at->is_object() || !at->contains(key)) return {};
        at = &(*at)[key];
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return at->is_string() ? at->get<std::string>() : std::string{};
}

}  // namespace tamago
