// The story scene's watch on its script (`tamago --scene story_demo --watch`): the script's sources,
// found through the line map beside the event file, are looked at every few frames; a saved change is
// assembled again at once, and the new event file, or the assembler's error with its position, is
// handed to the scene.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamago {

class StoryWatch {
  public:
    // Frames between two looks at the sources: well within a second of a save.
    static constexpr int kPollFrames = 10;

    enum class Result { None, Reloaded, Failed };

    // The script assembler the watch runs. A development build installs one (samples/story/watch);
    // the browser build and the package carry none, and the program refuses --watch there.
    struct Assembly {
        std::vector<uint8_t> bytes;
        std::string lineMap;
        std::vector<std::string> files;  // the source and every file it included
        std::string error;               // "file:line:col: ..." when it failed
    };
    // `characters` is the story's character folder (none: no characters), `resources` the built
    // resources whose pictures and music the script may name (none: not checked).
    using Assembler = Assembly (*)(const std::string& text, const std::string& fileName,
                                   const std::string& characters, const std::string& resources);
    static inline Assembler assembler = nullptr;

    // The source file named by the first entry of a line map; none when the map names none.
    static std::optional<std::string> sourceOfLineMap(std::string_view mapText);

    // Watches `source` and the files it includes; false when it cannot be read. The story's
    // characters are the folder "characters" beside the source's folder (or in it); `resources`, when
    // given, is the built resources folder whose pictures and music the script may name.
    bool begin(const std::string& source, const std::string& resources = "");
    // The character folder of a script's source: "<dir>/characters" or "<dir>/../characters".
    static std::string charactersOf(const std::string& source);
    bool watching() const { return !source_.empty(); }
    // Called once per frame; on a change of any source, assembles the script again.
    Result poll();
    // Assembles now, whatever the files' times.
    Result reload();

    // After Reloaded: the event file and its line map. After Failed: the error ("file:line:col: ...").
    std::vector<uint8_t> bytes;
    std::string lineMap;
    std::string error;

  private:
    struct Watched {
        std::filesystem::path path;
        std::filesystem::file_time_type time;
    };
    std::string source_, resources_;
    std::vector<Watched> files_;
    int frames_ = 0;
};

}  // namespace tamago
