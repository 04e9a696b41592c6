// Data files in the persistent folder, the save transform and the save record sequence.
#include <gtest/gtest.h>

#include "lib/core/QabLib_SaveRecord.h"
#include "tests/lib/GSystemFixture.h"

namespace tamago {
namespace {

using Bytes = std::vector<uint8_t>;

class GSystemFilesTest : public test::GSystemTest {
  protected:
    // Callers of the system object give only the base name; the folder and the ending are added
    // there, and this path must agree with it.
    std::filesystem::path file(const std::string& base) const { return dataDir() / (base + ".sav"); }
};

// Reads two digits per byte; a single digit left at the end is ignored.
Bytes hex(const std::string& h) {
    Bytes out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

TEST_F(GSystemFilesTest, SavesChecksAndLoadsDataFiles) {
    EXPECT_FALSE(gs().CheckDataFile("slot"));
    const Bytes content{1, 2, 3, 4, 5};
    ASSERT_TRUE(gs().SaveDataFile("slot", content));
    EXPECT_TRUE(gs().CheckDataFile("slot"));
    EXPECT_EQ(readFileBytes(file("slot")), content);

    // The filler differs from the content, so a byte the load leaves out would show.
    Bytes buffer(5, 0xEE);
    ASSERT_TRUE(gs().LoadDataFile("slot", buffer, false));
    EXPECT_EQ(buffer, content);

    ASSERT_TRUE(gs().SaveDataFileSafe("slot", Bytes{9, 9}, true));
    EXPECT_EQ(readFileBytes(file("slot")), (Bytes{9, 9}));
}

TEST_F(GSystemFilesTest, ShortFileLeavesTheRestOfTheBufferAndLongFileIsCut) {
    ASSERT_TRUE(gs().SaveDataFile("short", Bytes{1, 2}));
    Bytes buffer(4, 0xEE);
    ASSERT_TRUE(gs().LoadDataFile("short", buffer, false));
    // The load answers true although half of the buffer was not filled, so the result alone does
    // not tell a caller that the file was short.
    EXPECT_EQ(buffer, (Bytes{1, 2, 0xEE, 0xEE}));

    ASSERT_TRUE(gs().SaveDataFile("long", Bytes{1, 2, 3, 4, 5, 6}));
    Bytes small(3, 0);
    ASSERT_TRUE(gs().LoadDataFile("long", small, false));
    // The buffer's size is the limit, and the three bytes beyond it are dropped without an error.
    EXPECT_EQ(small, (Bytes{1, 2, 3}));
}

TEST_F(GSystemFilesTest, MissingFileIsCreatedZeroedOnlyWhenAsked) {
    Bytes buffer(8, 0xEE);
    // Without permission to create, a missing file changes neither the buffer nor the folder.
    EXPECT_FALSE(gs().LoadDataFile("none", buffer, false));
    EXPECT_EQ(buffer, Bytes(8, 0xEE));
    EXPECT_FALSE(gs().CheckDataFile("none"));

    // With permission, a missing file counts as success: a file of the buffer's size is written
    // with zeros, and the buffer is cleared to match it.
    EXPECT_TRUE(gs().LoadDataFile("none", buffer, true));
    EXPECT_EQ(buffer, Bytes(8, 0));
    EXPECT_EQ(readFileBytes(file("none")), Bytes(8, 0));
}

TEST_F(GSystemFilesTest, FailedWriteAnswersFalse) {
    // A data folder that is a plain file can hold nothing.
    const auto blocked = root_ / "blocked";
    ASSERT_TRUE(writeFileAtomically(blocked, Bytes{1}));
    Engine other(EngineConfig{resources(), blocked}, nullptr);
    QabLib_GSystem gsOther(other);
    EXPECT_FALSE(gsOther.SaveDataFile("save", Bytes{1, 2}));
    EXPECT_FALSE(gsOther.SaveDataFileSafe("save", Bytes{1, 2}, true));
    Bytes buffer(2, 0xEE);
    // Creation is allowed here, but the zeroed file cannot be written, so the answer is still
    // false.
    EXPECT_FALSE(gsOther.LoadDataFile("save", buffer, true));
    EXPECT_FALSE(gsOther.CheckDataFile("save"));
    EXPECT_EQ(readFileBytes(blocked), Bytes{1});
}

TEST_F(GSystemFilesTest, RewriteReplacesTheWholeFileAndLeavesNoTemporary) {
    // The first content is far longer than the second, so writing over it in place would leave its
    // tail behind.
    ASSERT_TRUE(gs().SaveDataFile("keep", Bytes(8192, 0x11)));
    ASSERT_TRUE(gs().SaveDataFile("keep", Bytes{4}));
    EXPECT_EQ(readFileBytes(file("keep")), Bytes{4});
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dataDir())) names.push_back(e.path().filename());
    // Comparing the whole folder also catches a helper file left from the replacement.
    EXPECT_EQ(names, std::vector<std::string>{"keep.sav"});
}

TEST_F(GSystemFilesTest, EncryptsWithTheDerivedKeyAndZeroPadding) {
    // Reference from an independent PBKDF2-HMAC-SHA1 and AES-128-CBC run over the test settings.
    const Bytes plain =
        hex("000004d2"
            "4142434445464748494a4b4c"
            "30313233343536373839616263646566");
    const Bytes cipher = gs().bytesToAESEncodeBytes(plain, true);
    EXPECT_EQ(cipher, hex("f76a3da49f27be342fc80af9f76b7200"
                          "6d8fe8f5ace93e3ba41609fc93b987bb"));
    EXPECT_EQ(gs().bytesToAESEncodeBytes(cipher, false), plain);

    // 20 bytes leave 4 in the second block, and 12 zeros fill it up. Decryption does not strip
    // them and returns 32 bytes, so the real length has to be known from elsewhere.
    const Bytes partial(plain.begin(), plain.begin() + 20);
    Bytes padded = partial;
    padded.resize(32, 0);
    EXPECT_EQ(gs().bytesToAESEncodeBytes(partial, true), gs().bytesToAESEncodeBytes(padded, true));
    EXPECT_EQ(gs().bytesToAESEncodeBytes(gs().bytesToAESEncodeBytes(partial, true), false), padded);
    // No input gives no output; unlike PKCS#7, zero padding adds no block of its own.
    EXPECT_TRUE(gs().bytesToAESEncodeBytes(Bytes{}, true).empty());
}

TEST_F(GSystemFilesTest, RecordSizedTransformRoundTrips) {
    Bytes plain(8192);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + 3);
    const Bytes cipher = gs().bytesToAESEncodeBytes(plain, true);
    ASSERT_EQ(cipher.size(), 8192u);
    EXPECT_NE(cipher, plain);
    EXPECT_EQ(gs().bytesToAESEncodeBytes(cipher, false), plain);
    // Decryption keeps the length it is given, even off a block boundary.
    EXPECT_EQ(gs().bytesToAESEncodeBytes(Bytes(cipher.begin(), cipher.begin() + 100), false).size(), 100u);
}

TEST_F(GSystemFilesTest, BadBuildSettingsAreAClearErrorWithoutTheirValues) {
    // In turn: not JSON at all, a missing salt, a pass phrase of the wrong type, a section that is
    // no object, and no section.
    const std::string cases[] = {
        "not json",
        R"({"save": {"passPhrase": "onlythephrase"}})",
        R"({"save": {"passPhrase": 5, "salt": "s"}})",
        R"({"save": "flat"})",
        R"({})",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        writeSettings(text);
        // Made anew after each change of the settings, so that no key from an earlier text can
        // serve. It stands outside the try block: creating the object must not throw, only using
        // the key.
        QabLib_GSystem fresh(engine());
        try {
            fresh.bytesToAESEncodeBytes(Bytes(16), true);
            ADD_FAILURE() << "no error";
        } catch (const QabSettingsError& e) {
            // The message has to name the file to look at, yet must not repeat the pass phrase,
            // since error texts can end up in logs.
            EXPECT_NE(std::string(e.what()).find("settings/build.json"), std::string::npos);
            EXPECT_EQ(std::string(e.what()).find("onlythephrase"), std::string::npos);
        }
    }
    std::filesystem::remove(resources() / "settings" / "build.json");
    QabLib_GSystem fresh(engine());
    EXPECT_THROW(fresh.bytesToAESEncodeBytes(Bytes(16), true), QabSettingsError);
}

TEST_F(GSystemFilesTest, SaveRecordLayoutMatchesTheFile) {
    QabSaveRecord record;
    record.score = 1234;
    QabLib_GSystem::flagOn(record.flags, 100);
    QabLib_GSystem::flagOn(record.flags, 141);
    const Bytes plain = buildSaveRecord(record);
    ASSERT_EQ(plain.size(), 8192u);
    Bytes expect(8192, 0);
    // The score 1234 is 0x04D2, big-endian in bytes 0-3, and the flag words follow from byte 4.
    // Flag 100 is bit 4 of word 3 (bytes 16-19), so 0x10 lands in byte 19. Flag 141 is bit 13 of
    // word 4 (bytes 20-23), so 0x2000 puts 0x20 in byte 22.
    expect[2] = 0x04, expect[3] = 0xD2, expect[19] = 0x10, expect[22] = 0x20;
    EXPECT_EQ(plain, expect);

    const Bytes fileBytes = encodeSaveFile(gs(), record);
    ASSERT_EQ(fileBytes.size(), 8192u);
    EXPECT_EQ(gs().bytesToAESEncodeBytes(fileBytes, false), plain);
    const QabSaveRecord back = decodeSaveFile(gs(), fileBytes);
    EXPECT_EQ(back.score, 1234);
    EXPECT_EQ(back.flags, record.flags);
}

TEST_F(GSystemFilesTest, ShortSaveFileKeepsTheBlocksItHas) {
    QabSaveRecord record;
    record.score = 77;
    record.flags[0] = 5;
    record.flags[99] = -1;
    const Bytes full = encodeSaveFile(gs(), record);
    // 32 bytes: blocks 0 and 1 intact (score, words 0-6); the rest decrypts to noise.
    const QabSaveRecord back = decodeSaveFile(gs(), Bytes(full.begin(), full.begin() + 32));
    EXPECT_EQ(back.score, 77);
    EXPECT_EQ(back.flags[0], 5);
    // A plain record that ends early is read as if zeros followed: 00 00 01 and a missing 00 make
    // 256.
    EXPECT_EQ(parseSaveRecord(Bytes{0, 0, 1}).score, 256);
    EXPECT_EQ(parseSaveRecord(Bytes{}).flags, (std::array<int32_t, 100>{}));
}

// Genuine or damaged, and what a damaged file still vouches for: the fields whose block and the block
// before it are whole and hold only what the rule admits; noise anywhere else costs no field.
TEST_F(GSystemFilesTest, SaveFileReadingTellsGenuineFromDamaged) {
    QabSaveRecord record;
    record.score = 321;
    // Bits 4 and 5 of word 3, which are flags 100 and 101.
    record.flags[3] = 0x30;
    record.flags[99] = -1;
    QabSaveFieldRule rule;  // as a game narrows it: a score of 0-99999, flags only in words 3 and 99
    rule.scoreMin = 0;
    rule.scoreMax = 99999;
    // One mask per word: all ones admit any bit and zero admits none, so a single bit in the other
    // 98 words is foreign.
    for (size_t k = 0; k < rule.flagBits.size(); ++k) rule.flagBits[k] = k == 3 || k == 99 ? ~0u : 0u;
    const Bytes genuine = encodeSaveFile(gs(), record);
    QabSaveRecord outOfRange = record;
    // One above scoreMax. The file is encoded properly, so nothing but the rule can find fault
    // with it.
    outOfRange.score = 100000;
    Bytes headFlip = genuine;
    // In CBC a changed cipher byte spoils its own block and flips the same bit in the next one.
    // Word 3 is lost with block 1, while the score in block 0 and word 99 (bytes 400-403, block
    // 25) are out of reach.
    headFlip[17] ^= 0x01;  // block 1 (words 3-6) to noise, one bit of block 2
    auto cut = [&](size_t n) { return Bytes(genuine.begin(), genuine.begin() + static_cast<ptrdiff_t>(n)); };
    Bytes tailFlip = genuine;
    tailFlip[5000] ^= 0x01;  // decrypts to noise in blocks 312 and 313, far from the fields
    Bytes longer = genuine;
    longer.insert(longer.end(), {1, 2, 3});
    Bytes strayPlain = buildSaveRecord(record);
    // Byte 404 shares block 25 with word 99, so that word is given up although its own bytes are
    // right.
    strayPlain[404] = 1;  // the first byte after the fields

    // The cuts follow the layout: 32 bytes keep the score and word 3 but not word 99, while 416 =
    // 26 * 16 ends with the block that holds word 99. Length and content are judged separately,
    // and both reasons are joined when both apply. The score out of range marks the file as
    // damaged but is still handed over as 100000.
    const struct {
        const char* what;
        Bytes bytes;
        bool damaged;
        const char* why;
        int32_t score;  // as vouched for
        int32_t word3, word99;
    } cases[] = {
        {"genuine", genuine, false, "", 321, 0x30, -1},
        {"empty", {}, true, "is 0 bytes long, not 8192", 0, 0, 0},
        {"five bytes", {1, 2, 3, 4, 5}, true, "is 5 bytes long, not 8192", 0, 0, 0},
        {"two whole blocks", cut(32), true, "is 32 bytes long, not 8192", 321, 0x30, 0},
        {"every field", cut(416), true, "is 416 bytes long, not 8192", 321, 0x30, -1},
        {"a partial last block", cut(1000), true, "is 1000 bytes long, not 8192", 321, 0x30, -1},
        {"longer", longer, true, "is 8195 bytes long, not 8192", 321, 0x30, -1},
        {"a flipped bit", tailFlip, true, "holds bytes that no save writes", 321, 0x30, -1},
        {"a flipped bit among the values", headFlip, true, "holds bytes that no save writes", 321, 0, -1},
        {"a score out of range", encodeSaveFile(gs(), outOfRange), true, "holds bytes that no save writes",
         100000, 0x30, -1},
        {"random", Bytes(8192, 0xA5), true, "holds bytes that no save writes", 0, 0, 0},
        {"a stray plain byte", gs().bytesToAESEncodeBytes(strayPlain, true), true,
         "holds bytes that no save writes", 321, 0x30, 0},
        {"short and foreign", Bytes(1000, 0xA5), true,
         "is 1000 bytes long, not 8192 and holds bytes that no save writes", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const QabSaveFileReading r = readSaveFileBytes(gs(), c.bytes, rule);
        EXPECT_EQ(r.damaged, c.damaged) << c.what;
        EXPECT_EQ(r.why, c.why) << c.what;
        EXPECT_EQ(r.record.score, c.score) << c.what;
        EXPECT_EQ(r.record.flags[3], c.word3) << c.what;
        EXPECT_EQ(r.record.flags[99], c.word99) << c.what;
        if (!c.damaged) {
            // The table names only two flag words; for a genuine file all 100 must agree with the
            // plain decoding.
            EXPECT_EQ(decodeSaveFile(gs(), c.bytes).flags, r.record.flags) << c.what;
        }
    }
}

}  // namespace
}  // namespace tamago
