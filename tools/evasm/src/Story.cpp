// What the assembler knows of a story beyond its text: the character files and the built resources.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/evasm/src/Evasm.h"

namespace tamago::evasm {

namespace {

// Turns a folder of .json character files into name and text pairs, sorted by path so that the
// result does not depend on directory order, and feeds them either one by one to parseCharacter or
// together to packCharacters. Failure travels through the error string: the folder reader sets it
// but does not clear it, so it must be empty on entry, which loadCharacterFolder sees to itself.
// Separately, the code checks whether a named picture or music file is present and suggests
// similar names by edit distance.
std::vector<std::pair<std::string, std::string>> characterFiles(const std::string& folder,
                                                                std::string& error) {
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json" && entry.is_regular_file()) paths.push_back(entry.path());
    if (ec) {
        error = folder + ": cannot be read";
        return {};
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
        std::ifstream in(p, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        // Reading through istreambuf_iterator leaves the stream's own state alone, so what shows
        // here is the failbit of a failed open.
        if (!in.good() && !in.eof()) {
            error = p.string() + ": cannot be read";
            return {};
        }
        files.push_back({p.stem().string(), std::move(text)});
    }
    return files;
}

}  // namespace

std::optional<std::vector<StoryCharacter>> loadCharacterFolder(const std::string& folder,
                                                               std::string& error) {
    error.clear();
    std::vector<StoryCharacter> out;
    // No folder at all means a story without characters: an empty list, not a failure.
    if (folder.empty()) return out;
    const auto files = characterFiles(folder, error);
    if (!error.empty()) return std::nullopt;
    for (const auto& [name, text] : files) {
        auto c = parseCharacter(name, text, error);
        if (!c) {
            // The right side is built from parseCharacter's message before the assignment replaces
            // it. The name is the file's stem, so the extension is put back.
            error = (std::filesystem::path(folder) / (name + ".json")).string() + ": " + error;
            return std::nullopt;
        }
        out.push_back(std::move(*c));
    }
    return out;
}

std::optional<std::string> packCharacterFolder(const std::string& folder, std::string& error) {
    const auto files = characterFiles(folder, error);
    if (!error.empty()) return std::nullopt;
    std::string packed = packCharacters(files, error);
    if (!error.empty()) {
        error = folder + "/" + error;
        return std::nullopt;
    }
    return packed;
}

std::function<bool(std::string_view, const std::string&)> resourcesIn(const std::string& folder) {
    const std::filesystem::path root(folder);
    // The path is captured by value, so the returned function may outlive the folder argument.
    return [root](std::string_view kind, const std::string& name) {
        std::error_code ec;
        // With an error code given, a path that cannot be examined counts as absent instead of
        // throwing.
        auto there = [&](const std::filesystem::path& p) { return std::filesystem::is_regular_file(p, ec); };
        if (name.empty() || name.find("..") != std::string::npos) return false;
        if (kind == "picture")
            return there(root / "texture" / (name + ".png")) || there(root / "texture" / name);
        if (kind == "music")
            return there(root / "audio" / (name + ".ogg")) || there(root / "audio" / (name + ".wav"));
        return true;
    };
}

std::vector<std::string> closestNames(std::string_view name, const std::vector<std::string>& candidates) {
    auto distance = [](std::string_view a, std::string_view b) {
        std::vector<size_t> row(b.size() + 1);
        for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
        for (size_t i = 1; i <= a.size(); ++i) {
            // One row serves the whole table: row[j] still holds the previous line's value until
            // it is overwritten, and diag keeps the one up and to the left. "Cat" against "cart"
            // ends at 1, for the inserted letter, since case is ignored.
            size_t diag = row[0];
            row[0] = i;
            for (size_t j = 1; j <= b.size(); ++j) {
                const size_t up = row[j];
                const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                                  std::tolower(static_cast<unsigned char>(b[j - 1]));
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
                diag = up;
            }
        }
        return row[b.size()];
    };
    // Names of up to 8 bytes allow 2 edits; a name of 12 bytes allows 4.
    const size_t limit = std::max<size_t>(2, name.size() / 3);
    std::vector<std::pair<size_t, std::string>> scored;
    for (const std::string& c : candidates)
        if (const size_t d = distance(name, c); d <= limit) scored.push_back({d, c});
    // Stable, so equally close names keep the order of the candidates.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    for (auto& [d, c] : scored) out.push_back(std::move(c));
    return out;
}

}  // namespace tamago::evasm
