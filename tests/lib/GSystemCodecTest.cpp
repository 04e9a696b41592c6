// Big-endian codecs, length-prefixed Shift-JIS strings and flag sets of the system object.
#include <gtest/gtest.h>

#include <vector>

#include "lib/core/QabLib_GSystem.h"

namespace tamago {
namespace {

using Bytes = std::vector<uint8_t>;
using GS = QabLib_GSystem;

// One read of count bytes from pos on, with the results of the 32-bit and the 64-bit reader. In
// the table they differ only where four bytes have the top bit set.
struct ReadCase {
    Bytes bytes;
    int pos, count;
    int64_t expect32, expect64;
};

TEST(GSystemCodec, ReadsBigEndianNumbers) {
    // 00 00 01 02 is 1 * 256 + 2 = 258. Four bytes of FF reach the sign bit of the 32-bit result
    // and give -1, while the 64-bit one stays positive. Shorter reads are not sign-extended, so FF
    // FF is 65535, and a count of 0 gives 0.
    const ReadCase cases[] = {
        {{0x00, 0x00, 0x01, 0x02}, 0, 4, 258, 258},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0, 4, -1, 0xFFFFFFFFLL},
        {{0xFF, 0xFF}, 0, 2, 65535, 65535},
        {{0x12, 0xFF, 0xFF, 0xFF}, 1, 3, 0xFFFFFF, 0xFFFFFF},
        {{0x80, 0x00, 0x00, 0x00}, 0, 4, INT32_MIN, 0x80000000LL},
        {{0x7F}, 0, 1, 127, 127},
        {{0xAB}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pos " << c.pos << " count " << c.count);
        EXPECT_EQ(GS::ConnectRead(c.bytes, c.pos, c.count), c.expect32);
        EXPECT_EQ(GS::ConnectReadL(c.bytes, c.pos, c.count), c.expect64);
    }
}

TEST(GSystemCodec, ReadsEightByteNumbers) {
    // Eight bytes fill the 64-bit result including its sign.
    const Bytes minusTwo{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(GS::ConnectReadL(minusTwo, 0, 8), -2);
    const Bytes big{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(GS::ConnectReadL(big, 0, 8), 0x0102030405060708LL);
    // Takes the bytes 03 to 07 from index 2; those on either side must not leak in.
    EXPECT_EQ(GS::ConnectReadL(big, 2, 5), 0x0304050607LL);
}

TEST(GSystemCodec, WritesLowBytesMostSignificantFirst) {
    struct Case {
        int64_t value;
        int count;
        Bytes expect;
        // Chooses ConnectWriteL; without it the value is narrowed to 32 bits for ConnectWrite.
        bool wide;
    };
    // A count below the value's width keeps the low bytes and silently drops the rest: 0x123456 in
    // two bytes leaves 34 56.
    const Case cases[] = {
        {258, 4, {0x00, 0x00, 0x01, 0x02}, false},
        {-1, 4, {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {0x123456, 2, {0x34, 0x56}, false},
        {0x1FF, 1, {0xFF}, false},
        {0x0102030405060708LL, 8, {1, 2, 3, 4, 5, 6, 7, 8}, true},
        {-2, 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, true},
        {0x0102030405060708LL, 3, {6, 7, 8}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " in " << c.count << " bytes");
        // One guard byte on each side: the write starts at 1, and a byte too many in either
        // direction would change an AA.
        Bytes buffer(c.expect.size() + 2, 0xAA);
        if (c.wide)
            GS::ConnectWriteL(c.value, buffer, 1, c.count);
        else
            GS::ConnectWrite(static_cast<int32_t>(c.value), buffer, 1, c.count);
        EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.end() - 1), c.expect);
        EXPECT_EQ(buffer.front(), 0xAA);
        EXPECT_EQ(buffer.back(), 0xAA);
    }
}

TEST(GSystemCodec, AccessOutsideTheBufferThrowsInsteadOfReading) {
    Bytes four(4, 0);
    // Each of these calls touches a byte outside the buffer; here position 1 plus 4 bytes ends at
    // 5, one past the end.
    EXPECT_THROW(GS::ConnectRead(four, 1, 4), std::out_of_range);
    EXPECT_THROW(GS::ConnectRead(four, -1, 1), std::out_of_range);
    EXPECT_THROW(GS::ConnectReadL(four, 0, 5), std::out_of_range);
    EXPECT_THROW(GS::ConnectWrite(1, four, 3, 2), std::out_of_range);
    EXPECT_THROW(GS::ConnectWriteL(1, four, 0, 9), std::out_of_range);
    // The write at position 3 had room for its first byte, so the whole range must be checked
    // before anything is stored.
    EXPECT_EQ(four, Bytes(4, 0));
}

TEST(GSystemCodec, StringRoundTripsThroughShiftJis) {
    struct Case {
        std::string text;
        Bytes sjis;
    };
    const Case cases[] = {
        {"A", {0x41}},
        {"\xEF\xBC\xA0", {0x81, 0x97}},  // full-width commercial at
        {"\xE5\x8D\xB5"
         "1",
         {0x97, 0x91, 0x31}},                                    // a kanji and a digit
        {"\xEF\xBC\xA1\xE3\x81\x82", {0x82, 0x60, 0x82, 0xA0}},  // full-width A, hiragana a
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // One byte ahead of the string, two for its length and then the text, with none to spare.
        Bytes buffer(3 + c.sjis.size(), 0);
        // The answer counts the two length bytes as well, so "A" gives 3.
        ASSERT_EQ(GS::ConnectWriteString(c.text, buffer, 1), static_cast<int32_t>(c.sjis.size() + 2));
        // The length field holds Shift-JIS bytes, not characters or UTF-8 bytes: the kanji with
        // the digit is 4 bytes in UTF-8 but 3 here.
        EXPECT_EQ(GS::ConnectRead(buffer, 1, 2), static_cast<int32_t>(c.sjis.size()));
        EXPECT_EQ(Bytes(buffer.begin() + 3, buffer.end()), c.sjis);
        EXPECT_EQ(GS::ConnectReadString(buffer, 1), c.text);
    }
}

TEST(GSystemCodec, EmptyStringWritesZeroLengthAndReadsBackAsNone) {
    Bytes buffer{0xAA, 0xAA, 0xAA};
    EXPECT_EQ(GS::ConnectWriteString("", buffer, 0), 2);
    EXPECT_EQ(buffer, (Bytes{0x00, 0x00, 0xAA}));
    // After a round trip an empty text can no longer be told from no text.
    EXPECT_EQ(GS::ConnectReadString(buffer, 0), std::nullopt);
}

TEST(GSystemCodec, StringLengthPastTheEndThrows) {
    const Bytes buffer{0x00, 0x05, 0x41, 0x42};
    // The field announces 5 bytes, but only two follow it.
    EXPECT_THROW(GS::ConnectReadString(buffer, 0), std::out_of_range);
    Bytes small(3, 0);
    // Needs 4 bytes where there are 3. The length alone would fit, yet it must not be written
    // either.
    EXPECT_THROW(GS::ConnectWriteString("AB", small, 0), std::out_of_range);
    EXPECT_EQ(small, Bytes(3, 0));
}

TEST(GSystemCodec, StringTooLongForItsLengthFieldIsRefusedNotCut) {
    Bytes buffer(70000, 0);
    // The largest length two bytes can hold; with the field itself that makes 65537.
    EXPECT_EQ(GS::ConnectWriteString(std::string(65535, 'x'), buffer, 0), 65537);
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    // One more would wrap the length to 0. The buffer still has room, so it is the field that sets
    // this limit.
    EXPECT_THROW(GS::ConnectWriteString(std::string(65536, 'x'), buffer, 0), std::out_of_range);
    EXPECT_EQ(buffer, Bytes(70000, 0));
}

TEST(GSystemFlags, FlagZeroIsAlwaysSetAndNegativeAsksForClear) {
    std::vector<int32_t> ef(100, 0);
    // Flag 0 is a condition that is always met, not a stored bit, so one signed number can ask for
    // nothing, for a set flag or for a clear one.
    EXPECT_TRUE(GS::checkFlag(ef, 0));
    EXPECT_TRUE(GS::checkFlag(ef, -5));
    EXPECT_FALSE(GS::checkFlag(ef, 5));
    GS::flagOn(ef, 5);
    EXPECT_TRUE(GS::checkFlag(ef, 5));
    EXPECT_FALSE(GS::checkFlag(ef, -5));
    EXPECT_TRUE(GS::checkFlag(ef, 0));
}

TEST(GSystemFlags, DishFlagsLandInWordsThreeAndFour) {
    struct Case {
        int flag;
        size_t word;
        int32_t value;
    };
    // Flag f is bit f % 32 of word f / 32: 100 = 3 * 32 + 4 gives 0x10 in word 3, and 141 = 4 * 32
    // + 13 gives 0x2000 in word 4. Bit 31 is the sign, hence INT32_MIN for 31 and 3199.
    const Case cases[] = {
        {100, 3, 0x10}, {141, 4, 0x2000}, {31, 0, INT32_MIN}, {32, 1, 1}, {3199, 99, INT32_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        std::vector<int32_t> ef(100, 0);
        // False comes back although the bit has just been set, so the result does not tell the
        // flag's new state.
        EXPECT_FALSE(GS::flagOn(ef, c.flag));
        std::vector<int32_t> expect(100, 0);
        expect[c.word] = c.value;
        EXPECT_EQ(ef, expect);
        EXPECT_TRUE(GS::checkFlag(ef, c.flag));
    }
}

TEST(GSystemFlags, OnThenOffRestoresTheSetAndTouchesNoOtherFlag) {
    std::vector<int32_t> ef(4);
    // Only the low 32 bits of the product are kept (0x0F0F0F0E for the third word), which
    // surrounds the tested flags with both ones and zeros.
    for (size_t i = 0; i < ef.size(); ++i) ef[i] = static_cast<int32_t>(0x5A5A5A5Au * (i + 1));
    for (int flag : {1, 7, 31, 32, 64, 100, 127}) {
        SCOPED_TRACE(flag);
        const auto before = ef;
        const bool wasSet = GS::checkFlag(ef, flag);
        GS::flagOn(ef, flag);
        EXPECT_FALSE(GS::flagOFF(ef, flag));
        EXPECT_FALSE(GS::checkFlag(ef, flag));
        // The flag is clear by now, so it is set again only if it was set at the start; then the
        // whole set must match.
        if (wasSet) GS::flagOn(ef, flag);
        EXPECT_EQ(ef, before);
    }
}

TEST(GSystemFlags, FlagOutsideTheSetThrows) {
    std::vector<int32_t> ef(2, 0);
    // Two words hold flags 0 to 63, so 64 is the first one outside, and so is its negative form.
    EXPECT_THROW(GS::checkFlag(ef, 64), std::out_of_range);
    EXPECT_THROW(GS::checkFlag(ef, -64), std::out_of_range);
    // This value has no positive counterpart in 32 bits, so plain negation cannot give a flag
    // number; it must end in the same exception.
    EXPECT_THROW(GS::checkFlag(ef, INT32_MIN), std::out_of_range);
    EXPECT_THROW(GS::flagOn(ef, 64), std::out_of_range);
    // A negative number has a meaning only in a check, not when switching.
    EXPECT_THROW(GS::flagOFF(ef, -1), std::out_of_range);
    EXPECT_EQ(ef, std::vector<int32_t>(2, 0));
}

}  // namespace
}  // namespace tamago
