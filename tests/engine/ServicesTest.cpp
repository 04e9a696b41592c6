// Engine services: the input script, the system language, the key-value store, input folding, random.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <random>
#include <vector>

#include "engine/Files.h"
#include "engine/InputScript.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/System.h"
#include "tests/engine/EngineTestSupport.h"

namespace tamago::test {
namespace {

// A file that can't be read and an empty one both come back as an empty string, so a test that
// must tell them apart calls readFileBytes itself.
std::string readText(const std::filesystem::path& p) {
    const auto bytes = readFileBytes(p);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(InputScriptParse, ReadsEveryEventAndTapsReleaseInTheNextFrame) {
    InputScript s;
    std::string err;
    ASSERT_TRUE(InputScript::parse(
        "# a comment\n\nat 5 tap 10 20\nat 3 key escape\nat 7 press 1.5 2\n"
        "at 8 move 3 4\nat 9 release 3 4\nat 10 background\nat 11 foreground\nat 12 quit\n",
        s, err))
        << err;
    using K = ScriptEvent::Kind;
    // The text puts frame 5 before frame 3, yet the expected list starts with 3: the parsed events
    // are in frame order, not text order. The single tap line at 5 becomes two events, a Press in
    // 5 and a Release in 6.
    std::vector<std::pair<uint64_t, K>> got;
    for (auto& e : s.events) got.emplace_back(e.frame, e.kind);
    EXPECT_EQ(got, (std::vector<std::pair<uint64_t, K>>{{3, K::Back},
                                                        {5, K::Press},
                                                        {6, K::Release},
                                                        {7, K::Press},
                                                        {8, K::Move},
                                                        {9, K::Release},
                                                        {10, K::Background},
                                                        {11, K::Foreground},
                                                        {12, K::Quit}}));
    // Index 1 is the tap's press, since the key event of frame 3 sorts ahead of it.
    EXPECT_FLOAT_EQ(s.events[1].x, 10);
    EXPECT_FLOAT_EQ(s.events[1].y, 20);
}

TEST(InputScriptParse, ReadsFingersHeaderLinesAndPointersDraggedOffTheScreen) {
    InputScript s;
    std::string err;
    ASSERT_TRUE(InputScript::parse(
        "#@ options --seed 3\n#@tamago\nat 2 touch 4 down 1 2\nat 3 touch 4 move -5 2.5\n"
        "at 4 touch 4 up -5 2.5\nat 5 press 0 0\nat 6 move -1 -2\nat 7 release -1 -2 finger 4\n",
        s, err))
        << err;
    // A line that opens with "#@" is kept as a header without that mark, and the blank after the
    // mark is optional. A plain "#" line, as in the test above, is only a comment.
    EXPECT_EQ(s.header, (std::vector<std::string>{"options --seed 3", "tamago"}));
    using K = ScriptEvent::Kind;
    // An assertion that stops the test, because the lines below index up to events[5].
    ASSERT_EQ(s.events.size(), 6u);
    EXPECT_EQ(s.events[0].kind, K::TouchDown);
    EXPECT_EQ(s.events[0].touchId, 4);
    EXPECT_EQ(s.events[1].kind, K::TouchMove);
    // A move or a lift may lie off the screen, so negative coordinates parse here. The same values
    // are refused for a tap, a press or a touch down, as the table of bad lines shows.
    EXPECT_EQ(s.events[1].x, -5.0);
    EXPECT_EQ(s.events[2].kind, K::TouchUp);
    EXPECT_EQ(s.events[5].kind, K::Release);
    EXPECT_EQ(s.events[5].y, -2.0);
    // The "finger N" words after the coordinates put a finger number on a pointer event too, not
    // just on a touch.
    EXPECT_EQ(s.events[5].touchId, 4);
}

TEST(InputScriptParse, RejectsBadLinesWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"tap 1 2", "line 1: expected \"at FRAME ...\""},
        {"at 0 tap 1 2", "line 1: expected a frame number of 1 or more"},
        {"at x tap 1 2", "line 1: expected a frame number of 1 or more"},
        {"\nat 4", "line 2: expected an event after the frame number"},
        {"at 4 tap 1", "line 1: tap needs two coordinates of 0 or more"},
        {"at 4 tap -1 5", "line 1: tap needs two coordinates of 0 or more"},
        {"at 4 press 1 -5", "line 1: press needs two coordinates of 0 or more"},
        {"at 4 move 1", "line 1: move needs two coordinates"},
        {"at 4 touch 1 down -1 5", "line 1: touch down needs two coordinates of 0 or more"},
        {"at 4 touch 1 lift 1 5", "line 1: touch expects down, move or up, not \"lift\""},
        {"at 4 touch down 1 5", "line 1: touch needs a finger number and down, move or up"},
        {"at 4 press 1 5 hand 2",
         "line 1: unexpected \"hand\" (only \"finger N\" may follow the coordinates)"},
        {"at 4 key space", "line 1: only \"key escape\" is known"},
        {"at 4 jump", "line 1: unknown event \"jump\""},
        {"at 4 tap 1 2 3", "line 1: unexpected \"3\""},
    };
    for (auto& [text, message] : cases) {
        InputScript s;
        std::string err;
        EXPECT_FALSE(InputScript::parse(text, s, err)) << text;
        EXPECT_EQ(err, message) << text;
    }
}

TEST(HeadlessInput, PressIsReportedInExactlyOneFrameWithBottomLeftOrigin) {
    // The platform is declared ahead of the engine that gets its address, so it is destroyed after
    // it.
    HeadlessPlatform platform(200, 100);
    InputScript s;
    std::string err;
    ASSERT_TRUE(InputScript::parse("at 2 tap 30 10\n", s, err));
    platform.setScript(s);
    Engine engine(EngineConfig{}, &platform);
    std::vector<std::tuple<bool, bool, bool>> seen;
    // Frames count from 1 in the script and i from 0 here, so the tap at frame 2 shows up in the
    // second entry of seen.
    for (int i = 0; i < 4; ++i) {
        engine.runFrame();
        auto& in = engine.input();
        seen.emplace_back(in.pointerPressed(), in.pointerReleased(), in.pointerHeld());
    }
    // The press frame is already held, and the release frame no longer is. The tap's release falls
    // in frame 3, and frame 4 is back to nothing.
    EXPECT_EQ(seen,
              (std::vector<std::tuple<bool, bool, bool>>{
                  {false, false, false}, {true, false, true}, {false, true, false}, {false, false, false}}));
    // Script coordinates run down from the top and the engine's run up from the bottom: on a
    // screen 100 high, y 10 becomes 100 - 10 = 90. The position stays after the release.
    EXPECT_EQ(engine.input().pointerPosition(), (Vec2{30, 90}));
}

TEST(InputFolding, TouchesMoveThroughTheirPhases) {
    // One Input lives through the whole test, and each beginFrame is one frame; the phase expected
    // at a step depends on the steps before it.
    Input in;
    in.beginFrame({{InputEvent::Type::TouchDown, {5, 5}, 1}});
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    in.beginFrame({{InputEvent::Type::TouchMove, {6, 5}, 1}});
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    // No events does not mean no fingers: a finger that is down stays in the list, and its phase
    // turns to Stationary.
    in.beginFrame({});
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    in.beginFrame({{InputEvent::Type::TouchUp, {6, 5}, 1}});
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    // An ended touch is listed for one frame so that the game can see the lift; the next
    // beginFrame drops it.
    in.beginFrame({});
    EXPECT_TRUE(in.touches().empty());
    in.beginFrame({{InputEvent::Type::Back, {}, 0}});
    EXPECT_TRUE(in.backPressed());
}

// Two thumbs taking turns, as the window reports them: the first finger down drives the pointer until
// it lifts, a finger beside it only touches. Every finger's going down presses, at its own place; a
// finger held down presses once.
TEST(InputFolding, EveryFingerThatGoesDownPressesOnce) {
    using T = InputEvent::Type;
    const Vec2 a{10, 20}, b{90, 40};
    // The rows are one continuous sequence, not separate cases: inserting or moving a row changes
    // what the later ones should give.
    const struct {
        const char* step;
        std::vector<InputEvent> events;
        // Finger A sends a touch event and a pointer event in the same frame, which still make one
        // press. B sends only a touch, and that presses as well.
        bool pressed;
        // Where the pointer should be after the row's events. Lifting a finger does not hand the
        // position to the one still down: after "A up" it stays at a, although B is held at b.
        Vec2 at;
    } frames[] = {
        {"A down", {{T::TouchDown, a, 1}, {T::PointerDown, a, 1}}, true, a},
        {"A held", {}, false, a},
        {"B down beside A", {{T::TouchDown, b, 2}}, true, b},
        {"both held", {}, false, b},
        {"A up", {{T::TouchUp, a, 1}, {T::PointerUp, a, 1}}, false, a},
        {"A down beside B", {{T::TouchDown, a, 1}, {T::PointerDown, a, 1}}, true, a},
        {"B up", {{T::TouchUp, b, 2}}, false, a},
        {"B down and up in one frame", {{T::TouchDown, b, 2}, {T::TouchUp, b, 2}}, true, b},
    };
    Input in;
    for (const auto& f : frames) {
        in.beginFrame(f.events);
        EXPECT_EQ(in.pointerPressed(), f.pressed) << f.step;
        EXPECT_EQ(in.pointerPosition(), f.at) << f.step;
    }
}

// The game's language index: Traditional Chinese and the generic "Chinese" give 1, all else 0.
int gameLanguageIndex(SystemLanguage l) {
    // The conditional binds looser than ||, so both comparisons together choose 1. Simplified
    // Chinese is a language of its own here and gives 0.
    return l == SystemLanguage::ChineseTraditional || l == SystemLanguage::Chinese ? 1 : 0;
}

TEST(SystemLanguageTable, LocalesMapToLanguages) {
    // Either "_" or "-" may part language and region, and an encoding such as ".UTF-8" does not
    // change the result. For Chinese, the region or script decides between Traditional and
    // Simplified, and a bare "zh" stays generic. The last column is the game's index for that
    // language.
    const std::tuple<const char*, SystemLanguage, int> cases[] = {
        {"ja_JP.UTF-8", SystemLanguage::Japanese, 0},
        {"zh_TW", SystemLanguage::ChineseTraditional, 1},
        {"zh_HK", SystemLanguage::ChineseTraditional, 1},
        {"zh_MO.UTF-8", SystemLanguage::ChineseTraditional, 1},
        {"zh-Hant", SystemLanguage::ChineseTraditional, 1},
        {"zh", SystemLanguage::Chinese, 1},
        {"zh_CN", SystemLanguage::ChineseSimplified, 0},
        {"zh_SG", SystemLanguage::ChineseSimplified, 0},
        {"zh-Hans", SystemLanguage::ChineseSimplified, 0},
        {"en_US", SystemLanguage::English, 0},
        {"C", SystemLanguage::Other, 0},
        {"de_DE@euro", SystemLanguage::Other, 0},
    };
    for (auto& [locale, lang, index] : cases) {
        EXPECT_EQ(languageFromLocale(locale), lang) << locale;
        EXPECT_EQ(gameLanguageIndex(languageFromLocale(locale)), index) << locale;
    }
}

TEST(SystemLanguageTable, FirstSetVariableDecides) {
    // LANGUAGE is set but empty, so it is passed over, and LC_ALL then wins over LANG.
    std::map<std::string, std::string> vars = {
        {"LANGUAGE", ""}, {"LC_ALL", "zh_TW.UTF-8"}, {"LANG", "ja_JP.UTF-8"}};
    // Takes the place of getenv: a null pointer for a missing name, an empty string for one set to
    // nothing. It captures the map by reference, so the later edits to vars are seen without a new
    // lambda.
    auto env = [&](const char* n) -> const char* {
        auto it = vars.find(n);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(detectSystemLanguage(env), SystemLanguage::ChineseTraditional);
    // LANGUAGE may hold a list parted by colons, and its first entry decides: "ja:en" gives
    // Japanese.
    vars["LANGUAGE"] = "ja:en";
    EXPECT_EQ(detectSystemLanguage(env), SystemLanguage::Japanese);
    vars.clear();
    EXPECT_EQ(detectSystemLanguage(env), SystemLanguage::Other);
    EXPECT_EQ(parseLanguageOption("zh-Hant"), SystemLanguage::ChineseTraditional);
    // An unknown name on the option gives no value at all, where an unknown locale gives Other;
    // the caller can thus tell a mistyped option from a real choice.
    EXPECT_EQ(parseLanguageOption("klingon"), std::nullopt);
}

TEST(DataFolder, FollowsXdg) {
    std::map<std::string, std::string> vars = {{"HOME", "/home/u"}};
    auto env = [&](const char* n) -> const char* {
        auto it = vars.find(n);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(defaultDataDir(env), "/home/u/.local/share/tamago");
    // XDG_DATA_HOME goes before HOME and already names the data folder, so only "tamago" is added
    // to it.
    vars["XDG_DATA_HOME"] = "/data";
    EXPECT_EQ(defaultDataDir(env), "/data/tamago");
    // A relative XDG_DATA_HOME is ignored and an empty HOME counts as none, which leaves nothing
    // to build a path from.
    vars = {{"XDG_DATA_HOME", "relative"}, {"HOME", ""}};
    EXPECT_EQ(defaultDataDir(env), "") << "no folder of the user's, rather than one under the current folder";
}

TEST(KeyValueStore, SurvivesARestart) {
    TempDir dir;
    {
        // The inner block ends this store before the next one opens, so the values read afterwards
        // can only come from the file.
        Prefs p(dir.path() / "prefs.json");
        EXPECT_EQ(p.getInt("BgmVolume", 100), 100);
        EXPECT_TRUE(p.setInt("BgmVolume", 40));
        EXPECT_TRUE(p.setInt("ManualCount", 1));
    }
    Prefs again(dir.path() / "prefs.json");
    EXPECT_EQ(again.getInt("BgmVolume", 100), 40);
    EXPECT_EQ(again.getInt("ManualCount"), 1);
    EXPECT_FALSE(again.hasKey("SeVolume"));
}

// A settings file that is not one the store writes is kept aside before anything replaces it (never
// over an earlier copy), and said once; the store then runs on its defaults and saves as usual.
TEST(KeyValueStore, AFileItDoesNotWriteIsKeptAsideAndToldOnce) {
    TempDir dir;
    const auto file = dir.path() / "prefs.json";
    // The plain ".damaged" name is taken beforehand, which makes the store move on to
    // ".damaged.2".
    dir.write("prefs.json.damaged", "an earlier copy");
    dir.write("prefs.json", "{\"BgmVolume\": 4");  // cut short
    ::testing::internal::CaptureStderr();
    Prefs p(file);
    // Fetching the text also ends the capture, so only what the constructor wrote is compared, and
    // the whole message must match.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tamago: the settings file " + file.string() +
                  " is not one this game writes (not a JSON object); a copy is kept as prefs.json.damaged.2; "
                  "using the defaults\n");
    EXPECT_EQ(readText(dir.path() / "prefs.json.damaged.2"), "{\"BgmVolume\": 4");
    EXPECT_EQ(readText(dir.path() / "prefs.json.damaged"), "an earlier copy");
    EXPECT_EQ(p.getInt("BgmVolume", 100), 100);
    // The first save replaces the damaged file, whose contents by now live on in the copy.
    EXPECT_TRUE(p.setInt("BgmVolume", 40));
    ::testing::internal::CaptureStderr();
    Prefs again(file);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "what the store wrote is its own";
    EXPECT_EQ(again.getInt("BgmVolume"), 40);
}

// Files are made as open() would make them under the user's umask; the player's own are private.
TEST(KeyValueStore, FilesFollowTheUsersUmask) {
    const struct {
        mode_t mask;
        // The mode asked for loses the bits set in the mask: 0666 under 022 gives 0644. A private
        // file asks for no group or other bits, so 002 and 027 both leave it at 0600.
        unsigned asked, got;
    } cases[] = {{022, 0666, 0644},
                 {077, 0666, 0600},
                 {002, 0666, 0664},
                 {002, kPrivateFile, 0600},
                 {027, kPrivateFile, 0600}};
    for (const auto& c : cases) {
        TempDir dir;
        // The mask belongs to the whole process. It is put back before the first assertion, since
        // a failed ASSERT returns from the test and would leave it changed for the tests that
        // follow.
        const mode_t old = ::umask(c.mask);
        const bool written = writeFileAtomically(dir.path() / "f", std::string("x"), c.asked);
        ::umask(old);
        ASSERT_TRUE(written);
        struct stat st {};
        ASSERT_EQ(::stat((dir.path() / "f").c_str(), &st), 0);
        // st_mode also carries the file type; the and with 0777 keeps just the permission bits.
        EXPECT_EQ(st.st_mode & 0777, c.got) << std::oct << "umask " << c.mask << ", asked " << c.asked;
    }
}

TEST(KeyValueStore, FailedWriteLeavesTheOldFileIntact) {
    TempDir dir;
    const auto file = dir.path() / "prefs.json";
    Prefs p(file);
    ASSERT_TRUE(p.setInt("BgmVolume", 40));
    const auto before = readFileBytes(file);
    // Without this check, two failed reads would compare equal further down and the test would
    // prove nothing.
    ASSERT_TRUE(before);
    // A file-size limit makes the write of the longer new contents fail part-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    // Only the soft limit goes down, so the process may raise it again without privileges. With
    // SIGXFSZ ignored, a write past 8 bytes returns an error instead of ending the process.
    tiny.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &tiny);
    // The result is only stored here; the checks wait until the limit is restored, because it
    // applies to every file the process writes, the test's own output included.
    const bool ok = p.setInt("AVeryLongKeyNameThatMakesTheFileLonger", 12345);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFileBytes(file), before);
    EXPECT_EQ(p.getInt("AVeryLongKeyNameThatMakesTheFileLonger"), 12345) << "the value still holds in memory";
    size_t leftovers = 0;
    // Adds 1 for each entry that is not the settings file itself.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) leftovers += e.path() != file;
    EXPECT_EQ(leftovers, 0u) << "no temporary file is left behind";
}

TEST(RandomNumbers, RangesAndSeeding) {
    // Two generators with one seed are drawn in step, so each a.range needs a matching b.range.
    Random a(7), b(7);
    bool sawMin = false, sawMaxMinusOne = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.range(0, 6);
        EXPECT_EQ(v, b.range(0, 6));
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        // The upper bound of a whole-number range is left out, so 5 is the highest draw of [0, 6).
        // Over 2000 draws, missing either end is practically impossible.
        sawMin |= v == 0;
        sawMaxMinusOne |= v == 5;
        const float f = a.range(1.0f, 2.0f);
        // The value is not needed, but the draw is: without it b would fall behind a and the next
        // whole numbers would differ.
        b.range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    // An empty range gives its lower bound.
    EXPECT_EQ(a.range(3, 3), 3);
}

// The same seed draws the same numbers in the desktop's and the browser's builds (whose standard
// libraries map an engine's bits to a distribution each its own way): pinned values, and on the
// desktop's library the draws it would make itself, so the desktop's recordings replay as before.
TEST(RandomNumbers, DrawsAreTheSameInEveryBuild) {
    struct Case {
        uint64_t seed;
        int min, max;
        // The first draws in order from a fresh generator. The cases cover a range that starts
        // below zero and one as wide as the largest int.
        std::vector<int> first;
    };
    for (const Case& c :
         {Case{5, 0, 100, {67, 3, 22, 67}}, Case{7, 0, 6, {4, 5, 0, 5}}, Case{123, -3, 3, {-2, 0, 2, 1}},
          Case{1, 0, 2147483647, {287497903, 292931879, 968976627, 45149186}}}) {
        Random r(c.seed);
        std::vector<int> got;
        for (size_t i = 0; i < c.first.size(); ++i) got.push_back(r.range(c.min, c.max));
        EXPECT_EQ(got, c.first) << "seed " << c.seed << ", [" << c.min << ", " << c.max << ")";
    }
    // Two engines with the same seed, so that the unit draws and the normal draws don't use up
    // each other's bits.
    std::mt19937_64 u(9), n(9);
    const double units[] = {0.51851910188764516, 0.49960706365568025, 0.87447032978217154};
    const double normals[] = {-1.9254865807275066, 2.223400909836291, 6.2060102758422024};
    for (int i = 0; i < 3; ++i) {
        // Compared exactly, not within a tolerance: a difference in the last bit is already a
        // different draw.
        EXPECT_EQ(unitInterval(u), units[i]);
        EXPECT_EQ(normalSample(n, 0, 25), normals[i]);
    }
#if defined(__GLIBCXX__)
    // Both engines start alike and are never reset. If one of our functions took more or fewer
    // engine steps than the library's, the comparisons after it would drift apart too.
    std::mt19937_64 ours(42), theirs(42);
    for (int i = 0; i < 20000; ++i) {
        // Spans run from 1, where 0 is the only outcome, up to 1000. The library's distribution
        // includes its upper bound, hence span - 1 there.
        const int span = 1 + i % 1000;
        ASSERT_EQ(int(uniformBelow(ours, uint64_t(span))),
                  std::uniform_int_distribution<int>(0, span - 1)(theirs));
        ASSERT_EQ(unitInterval(ours), std::uniform_real_distribution<double>(0, 1)(theirs));
        // The distribution object is new in each round, so a second value it may have saved is
        // thrown away; normalSample has to match a first draw every time.
        ASSERT_EQ(normalSample(ours, 360, 25), std::normal_distribution<double>(360, 25)(theirs));
    }
#endif
}

}  // namespace
}  // namespace tamago::test
