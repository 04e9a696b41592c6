// The writer's guide (samples/story/WRITING.md) shows nothing the assembler does not do: every
// script example in it assembles against the story's characters and includes, and every refusal it
// shows is refused with the message it shows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tools/evasm/src/Evasm.h"

namespace tamago::evasm {
namespace {

std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WritingGuide, EveryExampleAssemblesAsShown) {
    const std::string root = TAMAGO_SOURCE_DIR;
    const auto guide = readText(root + "/samples/story/WRITING.md");
    ASSERT_TRUE(guide);
    std::string error;
    const auto characters = loadCharacterFolder(root + "/assets/events/characters", error);
    ASSERT_TRUE(characters) << error;
    AssembleOptions options;
    options.fileName = root + "/assets/events/story/example.evs";  // includes are found beside it
    options.readFile = readText;
    options.characters = *characters;
    options.resourceExists = resourcesIn(TAMAGO_RESOURCES_DIR);

    int scripts = 0, refusals = 0;
    for (size_t at = guide->find("```evs"); at != std::string::npos; at = guide->find("```evs", at + 1)) {
        const size_t body = guide->find('\n', at) + 1;
        const size_t end = guide->find("```", body);
        ASSERT_NE(end, std::string::npos);
        const std::string kind = guide->substr(at + 3, body - 1 - at - 3);
        std::string text = guide->substr(body, end - body);
        // A fragment without .include gets the story's names, as every story script has them.
        if (text.find(".include") == std::string::npos) text = ".include \"story_names.evh\"\n" + text;
        const auto r = assemble(text, options);
        if (kind == "evs") {
            ++scripts;
            EXPECT_FALSE(r.error) << r.error->text() << "\n" << text;
            for (const auto& w : r.warnings) ADD_FAILURE() << w.text() << "\n" << text;
        } else {
            ASSERT_EQ(kind, "evs-refused");
            ++refusals;
            const std::string said = text.substr(text.find("; refused: ") + 11);
            ASSERT_TRUE(r.error) << text;
            EXPECT_EQ(r.error->message, said.substr(0, said.find('\n'))) << text;
        }
        at = end;
    }
    // The guide shows scripts and refusals (a guide that lost its fences would pass without them).
    EXPECT_GT(scripts, 0);
    EXPECT_GT(refusals, 0);
}

}  // namespace
}  // namespace tamago::evasm
