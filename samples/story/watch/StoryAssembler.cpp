// The story watch's assembler: the event script assembler, reading included files beside the source.
#include "samples/story/watch/StoryAssembler.h"

#include "engine/Files.h"
#include "samples/story/StoryWatch.h"
#include "tools/evasm/src/Evasm.h"

namespace tamago {

namespace {

// Both ways to fail end in a non-empty error, the one thing reload() tests; it then ignores the
// other fields, so they can stay empty.
StoryWatch::Assembly assembleScript(const std::string& text, const std::string& fileName,
                                    const std::string& characters, const std::string& resources) {
    evasm::AssembleOptions options;
    options.fileName = fileName;
    options.readFile = [](const std::string& path) -> std::optional<std::string> {
        const auto bytes = readFileBytes(path);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };
    StoryWatch::Assembly out;
    std::string failure;
    // The characters are loaded before the script is assembled, so a failure here is reported even
    // when the script has errors of its own.
    auto cast = evasm::loadCharacterFolder(characters, failure);
    if (!cast) {
        out.error = failure;
        return out;
    }
    options.characters = std::move(*cast);
    // With no resources folder, resourceExists keeps its default.
    if (!resources.empty()) options.resourceExists = evasm::resourcesIn(resources);
    const evasm::AssembleResult r = evasm::assemble(text, options);
    if (r.error) {
        out.error = r.error->text();
        return out;
    }
    out.bytes = r.bytes;
    out.lineMap = r.lineMap;
    out.files = r.files;
    return out;
}

}  // namespace

// Call this before StoryWatch::begin(), whose first assembly fails while the pointer is null. The
// pointer is static, so one call serves every watch.
void installStoryAssembler() {
    StoryWatch::assembler = assembleScript;
}

}  // namespace tamago
