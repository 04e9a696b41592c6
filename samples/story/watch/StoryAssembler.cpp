// The story watch's assembler: the event script assembler, reading included files beside the source.
#include "samples/story/watch/StoryAssembler.h"

#include "engine/Files.h"
#include "samples/story/StoryWatch.h"
#include "tools/evasm/src/Evasm.h"

namespace tamago {

namespace {

StoryWatch::Assembly assembleScript(const std::string& text, const std::string& fileName) {
    evasm::AssembleOptions options;
    options.fileName = fileName;
    options.readFile = [](const std::string& path) -> std::optional<std::string> {
        const auto bytes = readFileBytes(path);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };
    const evasm::AssembleResult r = evasm::assemble(text, options);
    StoryWatch::Assembly out;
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

void installStoryAssembler() {
    StoryWatch::assembler = assembleScript;
}

}  // namespace tamago
