// Shift-JIS conversion, string replacement and padding utilities of the system object.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "lib/core/QabLib_GSystem.h"

namespace tamago {
namespace {

using Bytes = std::vector<uint8_t>;
using GS = QabLib_GSystem;

const std::string kAt = "\xEF\xBC\xA0";   // full-width commercial at
const std::string kEgg = "\xE5\x8D\xB5";  // a kanji, two bytes in Shift-JIS

TEST(GSystemText, EncodesAndDecodesShiftJis) {
    const Bytes sjis = GS::returnShiftJisBytes("a" + kAt + kEgg);
    EXPECT_EQ(sjis, (Bytes{0x61, 0x81, 0x97, 0x97, 0x91}));
    EXPECT_EQ(GS::pri_byteShiftJis(sjis), "a" + kAt + kEgg);
    EXPECT_EQ(GS::byteShiftJis(sjis, 1, 2), kAt);
    EXPECT_THROW(GS::byteShiftJis(sjis, 4, 2), std::out_of_range);
}

TEST(GSystemText, UnconvertibleTextIsReplacedNotDropped) {
    // An emoji has no Shift-JIS form; a lone lead byte is not a character.
    EXPECT_EQ(GS::returnShiftJisBytes("a\xF0\x9F\x8D\xB3"
                                      "b"),
              (Bytes{'a', '?', 'b'}));
    EXPECT_EQ(GS::pri_byteShiftJis(Bytes{'a', 0x81}), "a\xEF\xBF\xBD");
    EXPECT_EQ(GS::pri_byteShiftJis(Bytes{}), "");
}

// strSwap reports through the system object's lastError(), so it needs one.
class GSystemSwap : public ::testing::Test {
  protected:
    Engine engine_{EngineConfig{}, nullptr};
    GS gs_{engine_};
};

TEST_F(GSystemSwap, StrSwapRepeatsUntilNoOccurrenceIsLeft) {
    struct Case {
        std::string base, from, to, expect;
        bool refused;  // would never end: lastError() says so
    };
    const Case cases[] = {
        {"aabb", "ab", "", "", false},
        {"a-b-c", "-", "+", "a+b+c", false},
        {"xyz", "q", "r", "xyz", false},
        {"aaa", "aa", "b", "ba", false},
        {"abc", "", "x", "abc", false},  // an empty search text replaces nothing
        {"", "a", "b", "", false},
        // Every replacement brings the search text back.
        {"abc", "b", "bb", "abc", true},
        {"abc", "b", "b", "abc", true},
        {"xyz", "y", "yy", "xyz", true},
        // Grows on every pass yet ends: each "a" doubles the "b"s it passes.
        {"aaab", "ab", "bba", "bbbbbbbbaaa", false},
        {std::string(17, 'a') + "b", "ab", "bba", std::string(131072, 'b') + std::string(17, 'a'), false},
        // A new occurrence formed across the text before the replacement and the replacement.
        {"aabb", "ab", "b", "bb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.base.substr(0, 20) + "\" \"" + c.from + "\" -> \"" + c.to + "\"");
        const std::string got = gs_.strSwap(c.base, c.from, c.to);
        EXPECT_EQ(got.size(), c.expect.size());
        EXPECT_TRUE(got == c.expect);
        EXPECT_EQ(gs_.lastError().empty(), !c.refused) << gs_.lastError();
    }
}

TEST_F(GSystemSwap, StrSwapThatWouldGrowForeverGivesTheTextBackAndSaysWhy) {
    // No replacement holds its search text, yet each pass forms a new occurrence and lengthens the text.
    struct Case {
        std::string base, from, to;
    };
    const Case cases[] = {
        {"aab", "ab", "bbaa"},
        {"baa", "ba", "aabb"},
        {"aaba", "aba", "baab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.base + "\" \"" + c.from + "\" -> \"" + c.to + "\"");
        EXPECT_EQ(gs_.strSwap(c.base, c.from, c.to), c.base);
        EXPECT_NE(gs_.lastError().find("strSwap"), std::string::npos) << gs_.lastError();
        // A replacement that finishes clears the report.
        EXPECT_EQ(gs_.strSwap("a-b", "-", "+"), "a+b");
        EXPECT_EQ(gs_.lastError(), "");
    }
}

TEST(GSystemText, PadsToShiftJisLengthsAndDigitCounts) {
    EXPECT_EQ(GS::addSpace(kEgg, 4), kEgg + "  ");
    EXPECT_EQ(GS::addSpace("abcde", 4), "abcde");
    EXPECT_EQ(GS::addSpace("ab", 3), "ab ");
    EXPECT_EQ(GS::addSSpace(7, 3), "  7");
    EXPECT_EQ(GS::addSSpace(1234, 3), "1234");
    EXPECT_EQ(GS::addZero(7, 3), "007");
    EXPECT_EQ(GS::addZero(1234, 3), "1234");
    EXPECT_EQ(GS::addSpaceList("egg", 12), "egg" + kAt + "12");
    EXPECT_EQ(GS::addSSpaceList(5, 12), kAt + "-12 5");
}

TEST(GSystemText, SmallComparisons) {
    EXPECT_EQ(GS::Strcmp("a", "a"), 0);
    EXPECT_EQ(GS::Strcmp("a", "b"), 1);
    EXPECT_EQ(GS::maxSave(5, 3), 3);
    EXPECT_EQ(GS::maxSave(2, 3), 2);
    EXPECT_EQ(GS::minSave(5, 3), 5);
    EXPECT_EQ(GS::minSave(2, 3), 3);
}

}  // namespace
}  // namespace tamago
