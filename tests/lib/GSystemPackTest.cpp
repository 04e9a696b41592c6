// Resource packs in the system object's slots: both formats, lookups, copies and malformed packs.
#include <gtest/gtest.h>

#include "lib/core/QabPack.h"
#include "tests/lib/GSystemFixture.h"
#include "tools/qabpack/src/PackWriter.h"

namespace tamago {
namespace {

using Bytes = std::vector<uint8_t>;
using qabpack::Entry;

class GSystemPackTest : public test::GSystemTest {};

TEST_F(GSystemPackTest, ConstructionLeavesEverySlotEmpty) {
    for (int slot = 0; slot < QabLib_GSystem::RESDEV_MAX; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(gs().resourceData[slot].has_value());
        EXPECT_EQ(gs().resourceNumber[slot], 0);
        EXPECT_EQ(gs().resourceFileSize[slot], 0);
        EXPECT_EQ(gs().getResouceDataNumber(slot, "a"), -1);
        EXPECT_EQ(gs().getResourceDataBuffer(slot, 0), std::nullopt);
    }
}

// Entries lie back to back in the data area: entry 2 starts at 3 + 0 = 3 and has 2 bytes, hence
// {3, 2}, and the area has 3 + 0 + 2 = 5 bytes. An empty entry gives an empty buffer, while a
// number outside 0 to 2 gives nullopt.
TEST_F(GSystemPackTest, NumberedPackGivesEntriesByNumber) {
    const Bytes pack = qabpack::writeNumbered({{"", {1, 2, 3}}, {"", {}}, {"", {9, 8}}});
    ASSERT_EQ(gs().setResourceData(4, pack), 1);
    EXPECT_EQ(gs().resourceNumber[4], 3);
    EXPECT_EQ(gs().resourceFileSize[4], 5);
    EXPECT_EQ(gs().resourcePos[4][2], (std::array<int32_t, 2>{3, 2}));
    EXPECT_EQ(gs().getResourceDataBuffer(4, 0), (Bytes{1, 2, 3}));
    EXPECT_EQ(gs().getResourceDataBuffer(4, 1), Bytes{});
    EXPECT_EQ(gs().getResourceDataBuffer(4, 2), (Bytes{9, 8}));
    EXPECT_EQ(gs().getResourceDataBuffer(4, 3), std::nullopt);
    EXPECT_EQ(gs().getResourceDataBuffer(4, -1), std::nullopt);
    EXPECT_EQ(gs().getResouceDataNumber(4, ""), -1);
}

TEST_F(GSystemPackTest, EmptyNumberedPackLoadsAnEmptyDataArea) {
    ASSERT_EQ(gs().setResourceData(0, qabpack::writeNumbered({})), 1);
    // A pack without entries still fills the slot: the value is present but empty, unlike the
    // nullopt of a free slot.
    ASSERT_TRUE(gs().resourceData[0].has_value());
    EXPECT_TRUE(gs().resourceData[0]->empty());
    EXPECT_EQ(gs().getResourceDataBuffer(0, 0), std::nullopt);
}

// The second argument of writeNumbered sets the declared length of the data area: 2 bytes are
// stored and 6 declared, so the slot holds 6 with the last four zero.
TEST_F(GSystemPackTest, DeclaredLengthBeyondTheDataLeavesZerosAtTheEnd) {
    ASSERT_EQ(gs().setResourceData(1, qabpack::writeNumbered({{"", {7, 7}}}, 6)), 1);
    EXPECT_EQ(*gs().resourceData[1], (Bytes{7, 7, 0, 0, 0, 0}));
    EXPECT_EQ(gs().resourceFileSize[1], 6);
}

// Names are matched in pack order, so the second "a" (entry 2) can be reached only by its number.
TEST_F(GSystemPackTest, NamedPackFindsTheFirstEntryOfAName) {
    const std::string egg = "\xE5\x8D\xB5";
    const Bytes pack = qabpack::writeNamed({{"a", {1}}, {"b", {2, 2}}, {"a", {3}}, {egg, {4}}});
    ASSERT_EQ(gs().setResourceData2(2, pack), 1);
    EXPECT_EQ(gs().getResouceDataNumber(2, "a"), 0);
    EXPECT_EQ(gs().getResouceDataNumber(2, "b"), 1);
    EXPECT_EQ(gs().getResouceDataNumber(2, egg), 3);
    EXPECT_EQ(gs().getResouceDataNumber(2, "c"), -1);
    EXPECT_EQ(gs().getResourceDataBuffer(2, 1), (Bytes{2, 2}));
    EXPECT_EQ(gs().getResourceDataBuffer(2, 3), (Bytes{4}));
}

// The named format allows trailing bytes; the numbered format refuses data that runs past the
// declared length, as the malformed cases show.
TEST_F(GSystemPackTest, NamedPackIgnoresBytesAfterItsDataArea) {
    Bytes pack = qabpack::writeNamed({{"x", {5, 6}}});
    pack.insert(pack.end(), {0xEE, 0xEE});
    ASSERT_EQ(gs().setResourceData2(3, pack), 1);
    EXPECT_EQ(*gs().resourceData[3], (Bytes{5, 6}));
}

TEST_F(GSystemPackTest, FreeingOrReloadingDropsTheNames) {
    const Bytes named = qabpack::writeNamed({{"a", {1}}});
    ASSERT_EQ(gs().setResourceData2(5, named), 1);
    gs().resFree(5);
    EXPECT_EQ(gs().getResouceDataNumber(5, "a"), -1);
    EXPECT_FALSE(gs().resourceData[5].has_value());
    EXPECT_EQ(gs().resourceNumber[5], 0);

    ASSERT_EQ(gs().setResourceData2(5, named), 1);
    // A numbered pack loaded over a named one must clear the names, or "a" would still resolve to
    // entry 0 of the wrong pack.
    ASSERT_EQ(gs().setResourceData(5, qabpack::writeNumbered({{"", {1}}})), 1);
    EXPECT_EQ(gs().getResouceDataNumber(5, "a"), -1);
    EXPECT_FALSE(gs().resourceName[5].has_value());
}

// The cuts follow the layouts. Numbered: a 6-byte header that starts with the declared data
// length, then 8 bytes per entry, then the data. Named: a 2-byte count, a 1-byte name length and
// the name (2 + 1 + 2 = 5 for "ab"), a 4-byte data length, the entry table and the data.
TEST_F(GSystemPackTest, MalformedPacksAreRefusedAndLeaveTheSlotEmpty) {
    const Bytes numbered = qabpack::writeNumbered({{"", {1, 2, 3}}, {"", {4}}});
    const Bytes named = qabpack::writeNamed({{"ab", {1, 2, 3}}});
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    Bytes longData = numbered;
    longData.push_back(0);
    Bytes negative = numbered;
    // The length is stored high byte first, so this byte holds its sign: 4 becomes 0x80000004, a
    // negative int32_t.
    negative[0] = 0x80;
    Bytes huge = numbered;
    // Here 4 becomes 0x7F000004, still positive but about 2.1 billion bytes.
    huge[0] = 0x7F;
    struct Case {
        const char* what;
        bool second;
        Bytes bytes;
    };
    const Case cases[] = {
        {"numbered: no header", false, {}},
        {"numbered: header cut", false, cut(numbered, 5)},
        {"numbered: table cut", false, cut(numbered, 6 + 8 + 3)},
        {"numbered: data longer than declared", false, longData},
        {"numbered: negative declared length", false, negative},
        {"numbered: declared length beyond any pack", false, huge},
        {"named: no count", true, {0x00}},
        {"named: name length cut", true, cut(named, 2)},
        {"named: name cut", true, cut(named, 4)},
        {"named: data length cut", true, cut(named, 5 + 2)},
        {"named: table cut", true, cut(named, 5 + 4 + 5)},
        {"named: data cut", true, cut(named, named.size() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The slot is filled with a good pack first, so the checks below show that a refusal
        // empties it instead of keeping the old data.
        ASSERT_EQ(gs().setResourceData2(6, named), 1);
        const int32_t result =
            c.second ? gs().setResourceData2(6, c.bytes) : gs().setResourceData(6, c.bytes);
        EXPECT_EQ(result, 0);
        EXPECT_NE(gs().lastError().find("malformed"), std::string::npos) << gs().lastError();
        EXPECT_FALSE(gs().resourceData[6].has_value());
        EXPECT_EQ(gs().resourceNumber[6], 0);
        EXPECT_EQ(gs().getResouceDataNumber(6, "ab"), -1);
    }
}

// Loading accepts such entries and returns 1; the bounds are applied when an entry is read.
TEST_F(GSystemPackTest, EntriesPointingOutsideTheDataAreaGiveNothing) {
    Bytes pack = qabpack::writeNumbered({{"", {1, 2}}, {"", {3}}});
    // Entry 0's record follows the 6-byte header and begins with a 4-byte offset, so its length
    // starts at byte 10 and byte 13 is the low one.
    pack[10 + 3] = 0x09;     // length of entry 0 := 9 bytes, past the 3-byte data area
    pack[6 + 8 + 3] = 0x05;  // offset of entry 1 := 5
    ASSERT_EQ(gs().setResourceData(7, pack), 1);
    EXPECT_EQ(gs().getResourceDataBuffer(7, 0), std::nullopt);
    EXPECT_EQ(gs().getResourceDataBuffer(7, 1), std::nullopt);
}

// The result -1 means no such slot, distinct from the 0 of a refused pack or a missing file.
TEST_F(GSystemPackTest, SlotsOutsideTheRangeAreNoSuchSlot) {
    const Bytes pack = qabpack::writeNumbered({{"", {1}}});
    EXPECT_EQ(gs().setResourceData(30, pack), -1);
    EXPECT_EQ(gs().setResourceData2(-1, pack), -1);
    EXPECT_EQ(gs().loadResourceData(30, "x.bin"), -1);
    EXPECT_EQ(gs().getResourceDataBuffer(30, 0), std::nullopt);
    gs().resFree(-1);
}

TEST_F(GSystemPackTest, LoadsPacksFromTheBinFolder) {
    writeResource("bin/num.bin", qabpack::writeNumbered({{"", {1, 2}}}));
    writeResource("bin/named.bin", qabpack::writeNamed({{"face", {3}}}));
    EXPECT_EQ(gs().getLoadResourceBuffer("num.bin"), qabpack::writeNumbered({{"", {1, 2}}}));
    EXPECT_EQ(gs().loadResourceData(8, "num.bin"), 1);
    EXPECT_EQ(gs().getResourceDataBuffer(8, 0), (Bytes{1, 2}));
    EXPECT_EQ(gs().loadResourceData2(9, "named.bin"), 1);
    EXPECT_EQ(gs().getResouceDataNumber(9, "face"), 0);

    // A missing file changes nothing in the slot.
    EXPECT_EQ(gs().getLoadResourceBuffer("none.bin"), std::nullopt);
    // Malformed bytes empty the slot, but a missing file fails before the slot is touched.
    EXPECT_EQ(gs().loadResourceData(8, "none.bin"), 0);
    EXPECT_EQ(gs().loadResourceData2(9, "none.bin"), 0);
    EXPECT_EQ(gs().getResourceDataBuffer(8, 0), (Bytes{1, 2}));
    EXPECT_EQ(gs().getResouceDataNumber(9, "face"), 0);
    EXPECT_EQ(gs().loadMountData(8, "m", "num.bin"), 0);
    EXPECT_EQ(gs().getLoadMountBuffer("num.bin"), std::nullopt);
}

// The name length is one byte: 255 still fits, 256 does not. A declared length below the real data
// (1 against 2 bytes) is refused as well.
TEST(PackWriter, RefusesWhatTheFormatsCannotHold) {
    EXPECT_THROW(qabpack::writeNamed({{std::string(256, 'n'), {}}}), std::invalid_argument);
    EXPECT_THROW(qabpack::writeNumbered({{"", {1, 2}}}, 1), std::invalid_argument);
    EXPECT_NO_THROW(qabpack::writeNamed({{std::string(255, 'n'), {}}}));
}

// Writer and loader must agree on kQabPackMaxBytes. Data that fills the limit alone is refused, as
// the header and table come on top of it; a declared length may equal the limit but not exceed it.
// The last step shows that the loader takes the largest pack the writer allows.
TEST(PackWriter, RefusesPacksTheLibraryWouldNotLoad) {
    const std::vector<Entry> big{{"big", Bytes(kQabPackMaxBytes, 0)}};
    EXPECT_THROW(qabpack::writeNumbered(big), std::invalid_argument);
    EXPECT_THROW(qabpack::writeNamed(big), std::invalid_argument);
    EXPECT_THROW(qabpack::writeNumbered({{"", {1}}}, static_cast<int32_t>(kQabPackMaxBytes) + 1),
                 std::invalid_argument);
    const Bytes largest = qabpack::writeNumbered({{"", {1}}}, static_cast<int32_t>(kQabPackMaxBytes));
    Engine engine(EngineConfig{}, nullptr);
    QabLib_GSystem gs(engine);
    EXPECT_EQ(gs.setResourceData(0, largest), 1) << gs.lastError();
}

}  // namespace
}  // namespace tamago
