// Resource lookup inside one folder.
#include "engine/Resources.h"

#include <cstdlib>

#include "engine/Files.h"

namespace tamago {

// Maps a resource path to a regular file under one root folder and reads it as bytes or text. Both
// readers go through locate, so its path checks hold for them too, and a failed lookup passes up
// as none. findRoot is separate: it picks the folder that a caller can construct the object with.
std::optional<std::filesystem::path> Resources::locate(std::string_view path) const {
    if (path.empty() || root_.empty()) return std::nullopt;
    std::filesystem::path rel(std::u8string(path.begin(), path.end()));
    if (rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    std::error_code ec;
    auto full = root_ / rel;
    if (std::filesystem::is_regular_file(full, ec)) return full;
    // Second try for a bare name: "pan" becomes "pan.png", while "pan.v2" already counts as having
    // an extension and gets none.
    if (!rel.has_extension()) {
        auto png = full;
        png += ".png";
        if (std::filesystem::is_regular_file(png, ec)) return png;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> Resources::read(std::string_view path) const {
    auto file = locate(path);
    if (!file) return std::nullopt;
    return readFileBytes(*file);
}

std::optional<std::string> Resources::readText(std::string_view path) const {
    auto bytes = read(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::filesystem::path Resources::findRoot(const std::filesystem::path& exe) {
    if (const char* env = std::getenv("TAMAGO_RESOURCES"); env && *env) return env;
    std::error_code ec;
    const auto dir = exe.parent_path();
    for (auto candidate : {dir / "resources", dir.parent_path() / "share" / "tamago" / "resources"})
        if (std::filesystem::is_directory(candidate, ec)) return candidate;
    return dir / "resources";
}

std::string resourceStem(const std::string& path) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

}  // namespace tamago
