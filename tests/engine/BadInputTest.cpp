// What the engine does with hostile input: files that are not regular files or are too large, the
// data folder's lock and a killed writer's leftovers, the settings file, input-script lines, PNG
// headers and sprite rects.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Graphics.h"
#include "engine/InputScript.h"
#include "engine/Prefs.h"
#include "tests/common/TempDir.h"

namespace tamago::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

TEST(FileReads, OnlyRegularFilesOfBoundedSizeAreRead) {
    TempDir dir;
    dir.write("small.txt", "hello");
    dir.write("big.txt", std::string(2000, 'x'));
    fs::create_directories(dir.path() / "folder");
    // Opening a pipe for reading normally waits for a writer. None ever comes here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(dir.str("pipe").c_str(), 0644), 0);
    using Kind = FileReadError::Kind;
    // Each row gives the kind that code can act on and the words shown to the user. The 2000-byte
    // file is refused only because the loop sets a limit of 1000.
    const struct {
        std::string path;
        Kind kind;
        const char* reason;
    } refused[] = {
        {dir.str("missing.txt"), Kind::Missing, "it does not exist"},
        {dir.str("folder"), Kind::NotRegular, "it is a folder, not a file"},
        {dir.str("pipe"), Kind::NotRegular, "it is a named pipe, not a file"},  // opened without waiting
        {"/dev/zero", Kind::NotRegular, "it is a device, not a file"},
        {dir.str("big.txt"), Kind::TooLarge, "it is too large (2000 bytes, at most 1000)"},
    };
    for (const auto& c : refused) {
        FileReadError error;
        EXPECT_EQ(readFileBytes(c.path, 1000, &error), std::nullopt) << c.path;
        EXPECT_EQ(error.kind, c.kind) << c.path;
        EXPECT_EQ(describeReadError(c.path, error), c.path + ": " + c.reason);
    }
    // The limit is inclusive: five bytes pass a limit of 5.
    EXPECT_EQ(readFileBytes(dir.str("small.txt"), 5), (Bytes{'h', 'e', 'l', 'l', 'o'}));
    // Without an explicit limit the default applies, which lets the 2000 bytes through.
    EXPECT_EQ(readFileBytes(dir.str("big.txt"))->size(), 2000u);
}

TEST(AtomicWrites, LeftoverTemporariesOfOneFileAreRemovedAndNothingElse) {
    TempDir dir;
    const fs::path file = dir.path() / "savedataa.sav";
    ASSERT_TRUE(writeFileAtomically(file, std::string("new")));
    const char* leftovers[] = {".savedataa.sav.Ab12Cd", ".savedataa.sav.zzzzzz"};
    // A leftover is a dot, the file's name, another dot and exactly six characters. The names kept
    // miss this by seven characters, by five, by having no leading dot, by belonging to another
    // file and by an extra ending. A looser match could delete a user's own copy.
    const char* kept[] = {".savedataa.sav.damaged", ".savedataa.sav.12345", "savedataa.sav.damaged",
                          ".prefs.json.Ab12Cd", ".savedataa.sav.Ab12Cd.x"};
    for (const char* name : leftovers) dir.write(name, "half");
    for (const char* name : kept) dir.write(name, "keep");
    EXPECT_EQ(removeLeftoverTemporaries(file), 2);
    for (const char* name : leftovers) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    // The real file must survive the clean-up with its content unchanged.
    EXPECT_EQ(readFileBytes(file), (Bytes{'n', 'e', 'w'}));
}

TEST(FolderLocks, ASecondHolderWaitsThenGivesUpUntilTheFirstLetsGo) {
    TempDir dir;
    // A wait of zero means one attempt. Both holders live in this process, so the lock has to
    // belong to the object returned by acquire and not to the process as a whole.
    auto first = FolderLock::acquire(dir.path(), std::chrono::milliseconds(0));
    ASSERT_TRUE(first);
    std::string why;
    // The steady clock cannot be set back, so a change of system time does not upset the measured
    // wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FolderLock::acquire(dir.path(), std::chrono::milliseconds(150), &why));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150)) << "it waited";
    EXPECT_EQ(why, "another tamago is using " + dir.str());
    first.reset();
    // The returned lock is a temporary and is released at the end of the statement.
    EXPECT_TRUE(FolderLock::acquire(dir.path(), std::chrono::milliseconds(0)));
    // A folder that cannot be opened gets its own message, so it is not mistaken for one in use.
    EXPECT_FALSE(FolderLock::acquire(dir.path() / "missing", std::chrono::milliseconds(0), &why));
    EXPECT_NE(why.find("cannot open"), std::string::npos) << why;
}

TEST(KeyValueStore, SomethingUnreadableInItsPlaceGivesDefaultsAndIsNeverWrittenOver) {
    TempDir dir;
    // A folder stands where the settings file should be, so the path exists but cannot be read as
    // a file.
    fs::create_directories(dir.path() / "prefs.json");
    ::testing::internal::CaptureStderr();
    Prefs prefs(dir.path() / "prefs.json");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "tamago: cannot read the settings file " + dir.str("prefs.json") +
                       ": it is a folder, not a file; using the defaults and not saving settings\n");
    EXPECT_EQ(prefs.getInt("BgmVolume", 100), 100);
    // False says that the value was not saved. It is still kept in memory, as the next read shows
    // by returning 30 and not the fallback of 100.
    EXPECT_FALSE(prefs.setInt("BgmVolume", 30));
    EXPECT_EQ(prefs.getInt("BgmVolume", 100), 30) << "the value holds for the run";
    EXPECT_TRUE(fs::is_directory(dir.path() / "prefs.json"));
}

TEST(InputScriptParse, TrailingCommentsAreIgnoredAndQuotedWordsAreMadeSafe) {
    InputScript s;
    std::string err;
    ASSERT_TRUE(InputScript::parse("at 2 tap 1 2 # the start button\nat 4 key escape#back\n#only\n", s, err))
        << err;
    // Three events from two lines: the tap makes two and the escape key one, and the line with
    // only a comment adds none. That puts the key's event at index 2. The # also ends a word it
    // touches, so `escape#back` is read as `escape`.
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[2].kind, ScriptEvent::Kind::Back);

    // Control characters must come out as visible \x codes, because printed raw they could act on
    // the terminal. The first row gives its length, 11, since the text contains a zero byte. A
    // long word is cut to 40 characters and three dots.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("at 1 \0jump\n", 11), "line 1: unknown event \"\\x00jump\""},
        {"at 1 tap 1 2 \x1b[2J", "line 1: unexpected \"\\x1b[2J\""},
        {"at 1 " + std::string(100, 'q'), "line 1: unknown event \"" + std::string(40, 'q') + "...\""},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_FALSE(InputScript::parse(text, s, err));
        EXPECT_EQ(err, message);
    }
}

// Builds just the start of a PNG: signature, IHDR tag, sizes and the five bytes that follow them.
// The width lies in bytes 16 to 19 and the height in 20 to 23, highest byte first, so a width of
// 32 ends in 0x20 at byte 19.
Bytes pngHeader(uint32_t w, uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    b.insert(b.end(), {8, 6, 0, 0, 0});
    return b;
}

TEST(PictureHeaders, SizesAreReadBeforeAnyDecoding) {
    Bytes cutShort = pngHeader(5, 5);
    // Twenty bytes end right after the width, so the height is missing.
    cutShort.resize(20);
    // The limit of 8192 a side is inclusive. Without it, 60000x60000 at four bytes a pixel would
    // ask for 14.4 GB from a file of a few bytes. The width 0xFFFFFFFF must stay unsigned, as it
    // would otherwise read as -1 and slip under the limit.
    const struct {
        Bytes bytes;
        std::string problem;
    } cases[] = {
        {pngHeader(1, 1), ""},
        {pngHeader(8192, 8192), ""},
        {pngHeader(8193, 10), "it declares 8193x10 pixels, more than 8192 a side"},
        {pngHeader(60000, 60000), "it declares 60000x60000 pixels, more than 8192 a side"},
        {pngHeader(0xFFFFFFFF, 1), "it declares 4294967295x1 pixels, more than 8192 a side"},
        {pngHeader(0, 5), "it declares an empty picture"},
        {cutShort, "it is not a PNG picture"},
        {Bytes{'G', 'I', 'F', '8', '9', 'a'}, "it is not a PNG picture"},
        {{}, "it is not a PNG picture"},
    };
    for (const auto& c : cases) EXPECT_EQ(pictureHeaderProblem(c.bytes), c.problem);
}

// A blank picture of the size its header declares.
class HeaderCodec final : public ImageCodec {
  public:
    std::optional<Image> decode(std::span<const uint8_t> bytes) override {
        // The header check comes first, so data too short to hold the sizes is turned away before
        // it is indexed.
        if (!pictureHeaderProblem(bytes).empty()) return std::nullopt;
        // Takes only the lowest byte of each size, which is enough for the 32x16 picture used here
        // but wrong above 255.
        return Image::blank(bytes[19], bytes[23]);
    }
    std::optional<std::vector<uint8_t>> encodePng(const Image&) override { return std::nullopt; }
};

TEST(SpriteRects, MustBeWholeNumbersInsideThePicture) {
    TempDir res, data;
    const Bytes small = pngHeader(32, 16);
    res.write("p.png", std::string(small.begin(), small.end()));
    // Only the header claims this size; the file itself is 29 bytes long.
    const Bytes bomb = pngHeader(60000, 60000);
    res.write("bomb.png", std::string(bomb.begin(), bomb.end()));
    Engine engine(EngineConfig{res.path(), data.path()}, nullptr);
    HeaderCodec codec;
    engine.graphics().setFallbackCodec(&codec);

    using nlohmann::json;
    const char* notWhole = "\"rect\" must be four whole numbers [x, y, width, height], not ";
    // A number such as 2.0 counts as whole, but 1.5 does not. 4294967296 would turn into 0 if it
    // were narrowed to 32 bits before the check. 2147483000 + 2000 passes the largest 32-bit int,
    // so the bounds test must not add in that type. The rect at x 30 with width 4 ends at 34,
    // beyond the width of 32.
    const struct {
        json ref;
        std::string error;
    } cases[] = {
        {{{"sprite", "p.png"}, {"rect", {0, 0, 32, 16}}}, ""},
        {{{"sprite", "p.png"}, {"rect", {2.0, 0, 4, 4}}}, ""},
        {{{"sprite", "p.png"}, {"rect", {"a", 0, 1, 1}}}, std::string(notWhole) + "[\"a\",0,1,1]"},
        {{{"sprite", "p.png"}, {"rect", {0, nullptr, 1, 1}}}, std::string(notWhole) + "[0,null,1,1]"},
        {{{"sprite", "p.png"}, {"rect", {0, 0, 1.5, 1}}}, std::string(notWhole) + "[0,0,1.5,1]"},
        {{{"sprite", "p.png"}, {"rect", {0, 0, 1}}}, std::string(notWhole) + "[0,0,1]"},
        {{{"sprite", "p.png"}, {"rect", {0, 0, 4294967296LL, 1}}},
         std::string(notWhole) + "[0,0,4294967296,1]"},
        {{{"sprite", "p.png"}, {"rect", "0,0,1,1"}}, std::string(notWhole) + "\"0,0,1,1\""},
        {{{"sprite", "p.png"}, {"rect", {2147483000, 0, 2000, 10}}},
         "sprite rect [2147483000,0,2000,10] lies outside the 32x16 picture"},
        {{{"sprite", "p.png"}, {"rect", {0, 2147483647, 1, 1}}},
         "sprite rect [0,2147483647,1,1] lies outside the 32x16 picture"},
        {{{"sprite", "p.png"}, {"rect", {30, 0, 4, 4}}},
         "sprite rect [30,0,4,4] lies outside the 32x16 picture"},
        {{{"sprite", "bomb.png"}}, ""},  // damaged, not wrongly named: left out (below)
        {{{"sprite", 5}}, "\"sprite\" must name a picture resource"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto sprite = engine.assets().load<Sprite>(c.ref, error);
        // A sprite comes back exactly when no error is expected, and the next check makes sure
        // that a success leaves the message empty.
        EXPECT_EQ(sprite != nullptr, c.error.empty()) << c.ref.dump();
        EXPECT_EQ(error, c.error) << c.ref.dump();
    }
    // The picture bomb draws nothing, and is said once however often it is named.
    std::string error;
    // The added "ppu" makes this a different reference from the one in the table, but to the same
    // picture, which must not be reported a second time.
    const auto bombSprite =
        engine.assets().load<Sprite>(nlohmann::json{{"sprite", "bomb.png"}, {"ppu", 50}}, error);
    ASSERT_TRUE(bombSprite);
    EXPECT_EQ(bombSprite->texture->resolve(), nullptr);
    // The list holds the damaged picture alone: the wrong rects above went back to the caller as
    // errors and are not recorded here.
    EXPECT_EQ(
        engine.contentProblems(),
        std::vector<std::string>{
            "cannot draw bomb.png: it declares 60000x60000 pixels, more than 8192 a side; it is left out"});
}

}  // namespace
}  // namespace tamago::test
