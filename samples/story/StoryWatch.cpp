// The watch on the story's script: modification times polled every few frames, the assembler run in
// the scene's own process.
#include "samples/story/StoryWatch.h"

#include <algorithm>

#include "engine/Files.h"

namespace tamago {

namespace {

std::optional<std::string> readText(const std::string& path) {
    const auto bytes = readFileBytes(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// A file whose time can't be read counts as the earliest possible time. So a deleted source
// differs from its recorded time once, and differs again when it comes back.
std::filesystem::file_time_type timeOf(const std::filesystem::path& p) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(p, ec);
    return ec ? std::filesystem::file_time_type::min() : t;
}

}  // namespace

std::optional<std::string> StoryWatch::sourceOfLineMap(std::string_view map) {
    // "evasm line map", then "<eventer> <offset> <file>:<line>".
    const size_t first = map.find('\n');
    if (first == std::string_view::npos || map.substr(0, first) != "evasm line map") return std::nullopt;
    const size_t end = map.find('\n', first + 1);
    // A map that ends without a newline after this entry passes npos as the length, which takes
    // the rest of the text.
    const std::string_view entry =
        map.substr(first + 1, end == std::string_view::npos ? end : end - first - 1);
    const size_t s1 = entry.find(' ');
    const size_t s2 = s1 == std::string_view::npos ? s1 : entry.find(' ', s1 + 1);
    // The last colon is taken, so a path holding colons stays whole. For "0 12 a/b.txt:7" the
    // second space is at 4 and the colon at 12, giving the 7 characters "a/b.txt".
    const size_t colon = entry.rfind(':');
    if (s2 == std::string_view::npos || colon == std::string_view::npos || colon <= s2 + 1)
        return std::nullopt;
    const std::string file(entry.substr(s2 + 1, colon - s2 - 1));
    if (file == "-") return std::nullopt;
    return file;
}

std::string StoryWatch::charactersOf(const std::string& source) {
    const std::filesystem::path dir = std::filesystem::path(source).parent_path();
    std::error_code ec;
    for (const auto& d : {dir / "characters", dir.parent_path() / "characters"})
        if (std::filesystem::is_directory(d, ec)) return d.string();
    return "";
}

bool StoryWatch::begin(const std::string& source, const std::string& resources) {
    // Cleared before the read, so that a source that can't be read leaves watching() false and
    // poll() idle.
    source_.clear();
    resources_ = resources;
    files_.clear();
    if (!readText(source)) return false;
    source_ = source;
    // One assembly to learn what the script includes; the scene keeps the file it has loaded.
    reload();
    // A script that fails to assemble here is still watched: begin() answers true and the message
    // stays in error.
    bytes.clear();
    lineMap.clear();
    return true;
}

StoryWatch::Result StoryWatch::poll() {
    // Nine calls return at once and the tenth looks at the files.
    if (source_.empty() || ++frames_ < kPollFrames) return Result::None;
    frames_ = 0;
    bool changed = false;
    // Any difference counts, not only a later time, so putting back an older copy also triggers an
    // assembly.
    for (const Watched& w : files_) changed = changed || timeOf(w.path) != w.time;
    return changed ? reload() : Result::None;
}

StoryWatch::Result StoryWatch::reload() {
    // Times are taken before reading: a save during the assembly is seen at the next look.
    std::vector<Watched> before = {{source_, timeOf(source_)}};
    for (const Watched& w : files_)
        if (w.path != source_) before.push_back({w.path, timeOf(w.path)});
    // Stored ahead of the failing returns: a broken script is not assembled again at each look,
    // only after another save, and the includes known so far stay watched. Those returns also
    // leave bytes and lineMap as they were.
    files_ = before;
    const auto text = readText(source_);
    if (!text) {
        error = source_ + ": cannot be read";
        return Result::Failed;
    }
    if (!assembler) {
        error = source_ + ": this build carries no script assembler";
        return Result::Failed;
    }
    const Assembly r = assembler(*text, source_, charactersOf(source_), resources_);
    if (!r.error.empty()) {
        error = r.error;
        return Result::Failed;
    }
    files_.clear();
    for (const std::string& f : r.files) {
        const auto known =
            std::find_if(before.begin(), before.end(), [&](const Watched& w) { return w.path == f; });
        // Known files keep the time taken before the assembly; a newly included one has none yet,
        // so it is read now. Files no longer included drop out of the watch.
        files_.push_back({f, known != before.end() ? known->time : timeOf(f)});
    }
    bytes = r.bytes;
    lineMap = r.lineMap;
    error.clear();
    return Result::Reloaded;
}

}  // namespace tamago
