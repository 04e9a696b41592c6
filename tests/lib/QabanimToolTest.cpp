// The qabanim command line: JSON compiled to record bytes the library accepts, dumped back to the same
// JSON, errors naming the JSON path, and palette pairs that splice back into the indexed picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "lib/core/QabAnimeRecord.h"
#include "lib/core/QabLib_GSystem.h"
#include "tests/common/TempDir.h"
#include "tools/qabanim/src/AnimRecordJson.h"

namespace tamago {
namespace {

using nlohmann::json;

// Runs the built tool through the shell and returns its exit code, or -1 if it did not exit
// normally. `args` goes in unquoted, so callers must quote what the shell would interpret. A
// missing binary gives the shell's 127, which no test here expects.
int run(const std::string& args, const std::string& out = "/dev/null") {
    // Errors go to the same file as the output, so a dump that also printed a warning would no
    // longer parse as JSON.
    const std::string command = std::string(TAMAGO_BINARY_DIR) + "/qabanim " + args + " >" + out + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Small but varied: values above 255, a frame with and one without a hit box, both mirrors and an
// action with extra values. Optional keys are left out in places, so the dump must leave them out
// as well.
const json kWalker = json::parse(R"({
  "modules": [[0, 0, 16, 300], [256, 8, 8, 8]],
  "frames": [
    {"sprites": [{"module": 0, "x": -8, "y": -32}], "hit": [[1, 2, 17, 33]]},
    {"sprites": [{"module": 0, "x": -8, "y": -30, "mirror": "h"}, {"module": 1, "x": 4, "y": -40, "mirror": "v"}]}
  ],
  "actions": [
    {"steps": [[0, 3], [1, 3]]},
    {"steps": [[1, 2]], "extra": [5, 6]}
  ]
})");

TEST(QabanimTool, CompiledRecordsParseAndDumpBackToTheSameForm) {
    const auto bytes = qabanim::compileRecord(kWalker);
    std::string error;
    const auto a = parseQabAnimeRecord(bytes, 0, 1, &error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->moduleCounter, 2);
    EXPECT_EQ(a->moduleExceptionCounter, 2) << "300 and 256 need their high bytes";
    // The modules lie one after another, four values each: index 3 is the last value of the first,
    // index 4 the first value of the second.
    EXPECT_EQ(a->moduleData[3], 300);
    EXPECT_EQ(a->moduleData[4], 256);
    EXPECT_EQ(a->spriteCounter, 3);
    // Each step [frame, count] is written out as repeated frames: [0, 3] and [1, 3] give 0 0 0 1 1
    // 1, then the second action's [1, 2] adds 1 1.
    EXPECT_EQ(a->sequenceData, (std::vector<int16_t>{0, 0, 0, 1, 1, 1, 1, 1}));
    // The first action fills 3 + 3 = 6 entries, so the second begins at index 6.
    EXPECT_EQ(a->actionData[6], 6) << "the second action starts after the first";
    // The parser must stop exactly at the last byte, with nothing left over.
    EXPECT_EQ(a->end, bytes.size());
    EXPECT_EQ(qabanim::decompileRecord(bytes), kWalker);

    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.path() / "walker.json", kWalker.dump()));
    ASSERT_EQ(run("compile " + dir.str("walker.json") + " " + dir.str("walker.bin")), 0);
    // readFileBytes gives an optional, so a file that could not be read compares unequal and fails
    // here.
    EXPECT_EQ(readFileBytes(dir.path() / "walker.bin"), bytes);
    ASSERT_EQ(run("dump " + dir.str("walker.bin"), dir.str("dump.json")), 0);
    std::ifstream in(dir.path() / "dump.json");
    EXPECT_EQ(json::parse(in), kWalker);
}

TEST(QabanimTool, MistakesNameTheirJsonPath) {
    struct Case {
        const char* name;
        // Makes one mistake in a valid record, so the error can come from that change only.
        std::function<void(json&)> edit;
        const char* path;
    } cases[] = {
        {"module value too big", [](json& j) { j["modules"][1][0] = 70000; }, "$.modules[1][0]"},
        {"unknown module", [](json& j) { j["frames"][0]["sprites"][0]["module"] = 2; },
         "$.frames[0].sprites[0].module"},
        {"unknown mirror", [](json& j) { j["frames"][1]["sprites"][0]["mirror"] = "diagonal"; },
         "$.frames[1].sprites[0].mirror"},
        {"unknown frame", [](json& j) { j["actions"][0]["steps"][0][0] = 5; }, "$.actions[0].steps[0]"},
        {"no actions", [](json& j) { j.erase("actions"); }, "needs \"actions\""},
        {"action too long",
         [](json& j) {
             // The counts add up to 200 + 100 = 300 entries for one action.
             j["actions"][0]["steps"] = {{0, 200}, {1, 100}};
         },
         "$.actions[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one mistake from reaching the next.
        json j = kWalker;
        c.edit(j);
        try {
            // Only std::invalid_argument is caught below; another exception type would end the
            // test with the remaining cases not run.
            qabanim::compileRecord(j);
            ADD_FAILURE() << "compiled";
        } catch (const std::invalid_argument& e) {
            // The text is searched for anywhere in the message, so a longer path that starts with
            // the expected one passes too.
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
        }
    }
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.path() / "bad.bin", std::vector<uint8_t>{3, 1}));
    // Exit code 1 is for input that fails, here two bytes that make no record; 2 is for a command
    // the tool does not know.
    EXPECT_EQ(run("dump " + dir.str("bad.bin")), 1);
    EXPECT_EQ(run("frobnicate"), 2);
}

TEST(QabanimTool, PalettePairsSpliceBackIntoThePicture) {
    test::TempDir dir;
    // A 2 x 1 RGBA PNG, red then green, written out by hand (stored deflate).
    const std::vector<uint8_t> png = {
        0x89, 'P',  'N',  'G',  13,   10,   26,   10,   0,    0,    0,    13,   'I',  'H',  'D',  'R',
        0,    0,    0,    2,    0,    0,    0,    1,    8,    6,    0,    0,    0,    0xF4, 0x22, 0x7F,
        0x8A, 0,    0,    0,    20,   'I',  'D',  'A',  'T',  0x78, 0x01, 0x01, 0x09, 0x00, 0xF6, 0xFF,
        0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x10, 0xF8, 0x03, 0xFD, 0xD9, 0x64, 0xBC,
        0x53, 0,    0,    0,    0,    'I',  'E',  'N',  'D',  0xAE, 0x42, 0x60, 0x82};
    ASSERT_TRUE(writeFileAtomically(dir.path() / "in.png", png));
    // The colour lists need their single quotes, since an unquoted # at the start of a word begins
    // a shell comment. The first list holds the key colours and goes with the pattern file, the
    // second the replacements and goes with the palette file.
    ASSERT_EQ(run("palette " + dir.str("in.png") + " '#ff0000,#00ff00' " + dir.str("pat.bin") +
                  " '#0000ff,#ffffff' " + dir.str("blue.bin")),
              0);
    const auto pattern = readFileBytes(dir.path() / "pat.bin");
    const auto palette = readFileBytes(dir.path() / "blue.bin");
    ASSERT_TRUE(pattern && palette);
    EXPECT_EQ((*palette)[0], 33);
    // One leading byte and the chunk's four length bytes come before the name, hence offset 5.
    EXPECT_EQ(std::string(palette->begin() + 5, palette->begin() + 9), "PLTE");
    const auto spliced = QabLib_GSystem::splicePalettePattern(*palette, *pattern, nullptr);
    ASSERT_TRUE(spliced);
    // A PNG's 8-byte signature and 25-byte IHDR chunk end at 33; after four length bytes the name
    // PLTE stands at 37.
    EXPECT_EQ(std::string(spliced->begin() + 37, spliced->begin() + 41), "PLTE");
    // Two keys but a single replacement colour: the tool must refuse with 1.
    EXPECT_EQ(run("palette " + dir.str("in.png") + " '#ff0000,#00ff00' " + dir.str("pat.bin") +
                  " '#0000ff' " + dir.str("short.bin")),
              1)
        << "one colour per key";
}

}  // namespace
}  // namespace tamago
