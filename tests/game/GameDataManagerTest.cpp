// The progress store: clamping, new bests, dish flags, the save file's layout and encryption, damaged
// files, failed writes, the language choice and the stored volumes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "game/progress/EggDishFlags.h"
#include "game/progress/GameDataManager.h"
#include "game/progress/SaveNoticeScript.h"
#include "lib/core/QabLib_SaveRecord.h"
#include "tests/game/GameTestSupport.h"

namespace tamago {
namespace {

using testing::Bytes;
using testing::ManagerFixture;
namespace fs = std::filesystem;

// Reads four bytes, highest first: 00 00 04 D2 gives 1234. Each byte is widened before the shift,
// since a byte of 0x80 or more moved up by 24 would not fit a signed int. The caller must make
// sure that offset + 3 lies inside the buffer.
uint32_t wordAt(const Bytes& plain, size_t offset) {
    return uint32_t(plain[offset]) << 24 | uint32_t(plain[offset + 1]) << 16 |
           uint32_t(plain[offset + 2]) << 8 | plain[offset + 3];
}

bool allZero(const Bytes& bytes, size_t from = 0) {
    return std::all_of(bytes.begin() + static_cast<ptrdiff_t>(from), bytes.end(),
                       [](uint8_t b) { return b == 0; });
}

// The table fixes three ranges: negative scores become 0, scores from 100000 to 9999899 are cut to
// 99999, and from 9999900 upwards the result is 0 again. The smallest int is written as
// -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
TEST(GameDataManagerScore, ClampsScoresForStorage) {
    const struct {
        int32_t in, out;
    } cases[] = {
        {-2147483647 - 1, 0}, {-5, 0},         {-1, 0},          {0, 0},       {1234, 1234},  {99999, 99999},
        {100000, 99999},      {150000, 99999}, {9999899, 99999}, {9999900, 0}, {10000000, 0}, {2147483647, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GameDataManager::checkMaxScore(c.in), c.out) << "score " << c.in;
}

TEST(GameDataManagerLanguage, OnlyTraditionalAndGenericChineseChooseIndexOne) {
    const struct {
        SystemLanguage language;
        int index;
    } cases[] = {
        {SystemLanguage::Japanese, 0},          {SystemLanguage::ChineseTraditional, 1},
        {SystemLanguage::ChineseSimplified, 0}, {SystemLanguage::Chinese, 1},
        {SystemLanguage::English, 0},           {SystemLanguage::Other, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameDataManager::languageIndexFor(c.language), c.index) << languageName(c.language);
}

class GameDataManagerTest : public ManagerFixture {};

// Each start() begins a new run inside the same test, so the static language has to be chosen
// again every time and not kept from the row before.
TEST_F(GameDataManagerTest, LanguageIsChosenOnCreationFromTheSystemLanguage) {
    const struct {
        SystemLanguage language;
        int index;
        const char* suffix;
    } cases[] = {
        {SystemLanguage::ChineseSimplified, 0, ""},
        {SystemLanguage::ChineseTraditional, 1, "_cn"},
        {SystemLanguage::Chinese, 1, "_cn"},
        {SystemLanguage::Japanese, 0, ""},
    };
    for (const auto& c : cases) {
        start(c.language);
        EXPECT_EQ(GameDataManager::selectLanguage, c.index) << languageName(c.language);
        EXPECT_EQ(GameDataManager::getLangFileStr(), c.suffix) << languageName(c.language);
    }
}

TEST_F(GameDataManagerTest, FirstStartCreatesAZeroSaveFile) {
    ASSERT_FALSE(fs::exists(saveFile()));
    start();
    ASSERT_TRUE(fs::exists(saveFile()));
    EXPECT_EQ(fs::file_size(saveFile()), 8192u);
    const Bytes plain = savedPlain();
    ASSERT_EQ(plain.size(), 8192u);
    EXPECT_TRUE(allZero(plain));
    EXPECT_EQ(GameDataManager::gdMaxScore, 0);
    for (int d = 0; d < kEggDishCount; ++d) EXPECT_FALSE(store().checkEggGetFlag(d)) << "dish " << d;
}

TEST_F(GameDataManagerTest, SavedRecordHoldsBestScoreAndDishWordsBigEndian) {
    start();
    store().SetGameScore(1234);
    // The call answers false for a dish that was not held before. It changes memory only; the file
    // gets the flag with the next save.
    EXPECT_FALSE(store().onEggGetFlag(0));
    EXPECT_FALSE(store().onEggGetFlag(41));
    ASSERT_TRUE(store().Save());

    const Bytes file = testing::readFile(saveFile());
    ASSERT_EQ(file.size(), 8192u);
    const Bytes plain = testing::aes(file, false);
    EXPECT_EQ(wordAt(plain, 0), 0x000004D2u);
    // Dish d is flag 100 + d, stored in word flag / 32 at bit flag % 32, and the flag words begin
    // at byte 4 after the score. Dish 0 is flag 100: word 3, bit 4, so byte 16 holds 0x10. Dish 41
    // is flag 141: word 4, bit 13, so byte 20 holds 0x2000.
    EXPECT_EQ(wordAt(plain, 16), 0x00000010u);
    EXPECT_EQ(wordAt(plain, 20), 0x00002000u);
    // The three known words are blanked in a copy, so the zero check proves that the save wrote
    // nothing anywhere else in its 8192 bytes.
    Bytes rest = plain;
    for (size_t off : {0, 16, 20}) std::fill_n(rest.begin() + static_cast<ptrdiff_t>(off), 4, 0);
    EXPECT_TRUE(allZero(rest));

    start();  // a new run reads it back
    EXPECT_EQ(GameDataManager::gdMaxScore, 1234);
    for (int d = 0; d < kEggDishCount; ++d)
        EXPECT_EQ(store().checkEggGetFlag(d), d == 0 || d == 41) << "dish " << d;
}

// The game's Save and Load and the library codec that the fuzzer and the benchmark drive are one path:
// each reads the other's file, and both write the same bytes for the same values.
TEST_F(GameDataManagerTest, GamePathAndSharedSaveCodecReadEachOthersFiles) {
    start();
    const QabSaveKeySettings keys = gameManager().gSys->saveKeySettings();  // outlives the run
    store().SetGameScore(4321);
    store().onEggGetFlag(7);
    store().onEggGetFlag(30);
    ASSERT_TRUE(store().Save());

    const Bytes gameFile = testing::readFile(saveFile());
    const QabSaveRecord decoded = decodeSaveFile(keys, gameFile);
    EXPECT_EQ(decoded.score, 4321);
    QabSaveRecord expected;
    expected.score = 4321;
    // The codec works with raw flag numbers, the store with dish numbers, so dish 7 is flag 107
    // here and dish 30 is flag 130.
    QabLib_GSystem::flagOn(expected.flags, 107);
    QabLib_GSystem::flagOn(expected.flags, 130);
    EXPECT_EQ(decoded.flags, expected.flags);
    // Comparing whole files works only because the encoding is repeatable: the same keys and
    // values must give the same bytes. A random part in the file would break this check.
    EXPECT_EQ(encodeSaveFile(keys, expected), gameFile);

    QabSaveRecord written;
    written.score = 999;
    QabLib_GSystem::flagOn(written.flags, 112);
    QabLib_GSystem::flagOn(written.flags, 141);
    testing::writeFile(saveFile(), encodeSaveFile(keys, written));
    start();
    EXPECT_EQ(GameDataManager::gdMaxScore, 999);
    for (int d = 0; d < kEggDishCount; ++d)
        EXPECT_EQ(store().checkEggGetFlag(d), d == 12 || d == 41) << "dish " << d;
    ASSERT_TRUE(store().Save());
    EXPECT_EQ(decodeSaveFile(keys, testing::readFile(saveFile())).flags, written.flags);
}

// A stored score out of range is clamped as ever; it, and a flag outside the dishes, are values no save
// writes, so the file is told as damaged, and a flag no save sets is not taken.
TEST_F(GameDataManagerTest, LoadClampsTheStoredScoreAndTellsValuesNoSaveWrites) {
    // The stored word is read as a signed number, so 0xFFFFFFFF is -1 and loads as 0. 99999 is the
    // highest score that counts as undamaged, and the last row shows that a stray flag alone is
    // enough to mark a file with a good score.
    const struct {
        uint32_t stored;
        int32_t loaded;
        bool strayFlag;
        bool damaged;
    } cases[] = {{123456, 99999, false, true},
                 {0xFFFFFFFFu, 0, false, true},
                 {99999, 99999, false, false},
                 {7, 7, false, false},
                 {7, 7, true, true}};
    for (const auto& c : cases) {
        Bytes plain(8192, 0);
        testing::putWord(plain, 0, c.stored);
        testing::putWord(plain, 4 + 4 * 3, 1u << 9);  // flag 105: dish 5
        if (c.strayFlag)
            testing::putWord(plain, 4 + 4 * 99, 0x80000000u);  // the last word, outside the dishes
        writeSavedPlain(plain);
        const Bytes before = testing::readFile(saveFile());
        // Removes the copy set aside for the previous row, so that the copies do not pile up under
        // numbered names.
        fs::remove(saveFile().string() + ".damaged");
        start();
        EXPECT_EQ(GameDataManager::gdMaxScore, c.loaded) << "stored " << c.stored;
        EXPECT_TRUE(store().checkEggGetFlag(5)) << "stored " << c.stored;
        EXPECT_FALSE(store().checkEggGetFlag(4)) << "stored " << c.stored;
        EXPECT_EQ(GameDataManager::saveWasDamaged(), c.damaged) << "stored " << c.stored;
        EXPECT_EQ(testing::readFile(saveFile()), before) << "a load writes nothing";
        // The load left the file alone, so the stray flag is still in it. Saving writes the state
        // in memory, which shows whether the load had taken that flag.
        store().Save();
        EXPECT_EQ(wordAt(savedPlain(), 4 + 4 * 99), 0u) << "a flag no save sets is not taken";
        EXPECT_EQ(wordAt(savedPlain(), 0), uint32_t(c.loaded)) << "stored " << c.stored;
    }
}

// Every byte of a genuine save flipped in turn: CBC turns the flipped byte's block to noise and flips
// one bit of the next, so all values still decrypt unless the flip lies in their block or the one
// before. Each position is told as damaged; what the load takes is always the value saved, or
// nothing where the file no longer vouches for it; no position passes for progress it is not.
TEST(GameDataManagerSweep, EveryFlippedByteKeepsTheValuesOrIsToldNoneSilentlyWrong) {
    const QabSaveKeySettings keys{testing::kPassPhrase, testing::kSalt};
    QabSaveRecord saved;
    saved.score = 4321;
    for (int d : {0, 5, 17, 41}) QabLib_GSystem::flagOn(saved.flags, 100 + d);
    const Bytes genuine = encodeSaveFile(keys, saved);
    // The sweep proves nothing if the untouched file already counts as damaged, so this is settled
    // first.
    ASSERT_FALSE(GameDataManager::readProgress(keys, genuine).damaged);
    int allKept = 0, toldPartly = 0, silentlyWrong = 0, wrongValue = 0;
    for (size_t p = 0; p < genuine.size(); ++p) {
        Bytes file = genuine;
        file[p] ^= 0x01;
        const QabSaveFileReading r = GameDataManager::readProgress(keys, file);
        const bool same = r.record.score == saved.score && r.record.flags == saved.flags;
        // Every value may be the saved one or zero, but no third value: losing progress is allowed
        // here, inventing it is not. The flags are compared a word at a time, so a word with a
        // single extra dish fails.
        bool onlyTrue = r.record.score == saved.score || r.record.score == 0;
        for (size_t k = 0; k < saved.flags.size(); ++k)
            onlyTrue = onlyTrue && (r.record.flags[k] == saved.flags[k] || r.record.flags[k] == 0);
        if (!r.damaged && !same) ++silentlyWrong;
        if (!onlyTrue) ++wrongValue;
        if (r.damaged && same) ++allKept;
        if (r.damaged && !same) ++toldPartly;
        EXPECT_TRUE(r.damaged) << "byte " << p;
        EXPECT_TRUE(onlyTrue) << "byte " << p << " gives score " << r.record.score;
        // The score lies in bytes 0 to 15 and the dish words in bytes 16 to 23, that is in the
        // first two blocks of 16. A flip from byte 32 on garbles a later block and touches one bit
        // of the block after it, so both value blocks decrypt unchanged.
        if (p >= 32) {
            EXPECT_TRUE(same) << "byte " << p << " lies past the blocks that hold values";
        }
    }
    // The line only puts the counts into the test log; the verdict comes from the expectations.
    std::printf(
        "flipped-byte sweep: %d of 8192 keep every value, %d keep part and are told, %d silently "
        "wrong, %d take a wrong value\n",
        allKept, toldPartly, silentlyWrong, wrongValue);
    EXPECT_EQ(silentlyWrong, 0);
    EXPECT_EQ(wrongValue, 0);
}

// The flip sweep again with a previous generation behind the save: every field the file no longer
// vouches for comes from the previous save, and where the previous save held the damaged block as it
// was (the result screen's save after a round's new best changes the dishes only), the block after it
// is mended too. No position loses a value the two files held, none takes a value neither held.
TEST(GameDataManagerSweep, AFlippedByteFallsBackOnThePreviousGenerationBlockByBlock) {
    const QabSaveKeySettings keys{testing::kPassPhrase, testing::kSalt};
    QabSaveRecord saved;
    saved.score = 4321;
    for (int d : {0, 5, 17, 41}) QabLib_GSystem::flagOn(saved.flags, 100 + d);
    const Bytes genuine = encodeSaveFile(keys, saved);
    QabSaveRecord sameBest = saved;  // before the round's new dish
    QabLib_GSystem::flagOFF(sameBest.flags, 141);
    QabSaveRecord lowerBest = sameBest;  // before the round's new best too
    lowerBest.score = 4000;
    const struct {
        const char* previous;
        QabSaveRecord record;
        // What bytes 0-15 and 16-31 flipped keep: the whole save, or the previous one's values there.
        bool firstBlockWhole;
    } cases[] = {{"the same best, one dish fewer", sameBest, true}, {"a lower best", lowerBest, false}};
    for (const auto& c : cases) {
        const Bytes previous = encodeSaveFile(keys, c.record);
        int whole = 0, fellBack = 0;
        for (size_t p = 0; p < genuine.size(); ++p) {
            Bytes file = genuine;
            file[p] ^= 0x01;
            const QabSaveFileReading r = GameDataManager::readProgress(keys, file, std::span(previous));
            ASSERT_TRUE(r.damaged) << c.previous << ", byte " << p;
            const bool same = r.record.score == saved.score && r.record.flags == saved.flags;
            whole += same;
            fellBack += r.fromPrevious;
            bool fromEither = r.record.score == saved.score || r.record.score == c.record.score;
            for (size_t k = 0; k < saved.flags.size(); ++k)
                fromEither = fromEither &&
                             (r.record.flags[k] == saved.flags[k] || r.record.flags[k] == c.record.flags[k]);
            EXPECT_TRUE(fromEither) << c.previous << ", byte " << p;
            if (p < 16 && c.firstBlockWhole) {
                EXPECT_TRUE(same) << c.previous << ", byte " << p << " is mended from the previous save";
            } else if (p < 16) {
                EXPECT_EQ(r.record.score, c.record.score) << c.previous << ", byte " << p;
                EXPECT_EQ(r.record.flags, c.record.flags) << c.previous << ", byte " << p;
            } else if (p < 32) {
                EXPECT_EQ(r.record.score, saved.score) << c.previous << ", byte " << p;
                EXPECT_EQ(r.record.flags, c.record.flags) << c.previous << ", byte " << p << ": its dishes";
            } else {
                EXPECT_TRUE(same) << c.previous << ", byte " << p;
            }
        }
        std::printf(
            "flipped-byte sweep over a previous save with %s: %d of 8192 keep every value, %d fall "
            "back on the previous save\n",
            c.previous, whole, fellBack);
    }
}

// A file past any save's size whose first 8192 bytes are a whole save keeps them: its head is read
// like any damaged save, before the file is moved aside and replaced.
TEST_F(GameDataManagerTest, AnOversizeSaveKeepsWhatItsFirstBlocksHold) {
    start();
    store().SetGameScore(321);
    store().onEggGetFlag(9);
    ASSERT_TRUE(store().Save());
    Bytes file = testing::readFile(saveFile());
    file.resize(size_t{3} << 20, 0x77);
    testing::writeFile(saveFile(), file);
    start();
    EXPECT_EQ(GameDataManager::gdMaxScore, 321);
    EXPECT_TRUE(store().checkEggGetFlag(9));
    EXPECT_TRUE(GameDataManager::saveWasDamaged());
    EXPECT_EQ(fs::file_size(saveFile().string() + ".damaged"), file.size());
    EXPECT_EQ(wordAt(savedPlain(), 0), 321u) << "the fresh save holds what the head held";
}

// Every save that replaces a good file keeps it as the previous generation, in the same format and
// as private; a damaged save then falls back on it, and says so.
TEST_F(GameDataManagerTest, EachSaveKeepsThePreviousGoodFile) {
    start();
    const fs::path previous = GameDataManager::previousGenerationPath(engine());
    store().SetGameScore(50);
    const Bytes best50 = testing::readFile(saveFile());
    EXPECT_EQ(testing::aes(testing::readFile(previous), false), Bytes(8192, 0)) << "the first run's file";
    store().onEggGetFlag(4);
    ASSERT_TRUE(store().Save());
    EXPECT_EQ(testing::readFile(previous), best50);
    struct stat st {};
    ASSERT_EQ(::stat(previous.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(store().Save());
    EXPECT_EQ(testing::readFile(previous), best50) << "a save that changes nothing keeps the generation";

    testing::writeFile(saveFile(), Bytes(8192, 0x5A));  // noise: nothing left of the last save
    ::testing::internal::CaptureStderr();
    start();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("the rest from the previous save savedataa.sav.previous"), std::string::npos) << told;
    EXPECT_EQ(GameDataManager::gdMaxScore, 50);
    EXPECT_FALSE(store().checkEggGetFlag(4)) << "only what the previous save held";
    EXPECT_EQ(SaveNoticeScript::playerMessage(0).find("壊れて") != std::string::npos, true);
    ASSERT_TRUE(store().Save());
    EXPECT_EQ(testing::readFile(previous), best50) << "a damaged file never becomes the previous generation";
}

// A save file that is a link (to a synced folder, say) stays a link: the file it names is replaced.
TEST_F(GameDataManagerTest, ASaveThatIsALinkStaysOne) {
    start();
    store().SetGameScore(8);
    const fs::path real = data().parent_path() / "elsewhere" / "real.sav";
    fs::create_directories(real.parent_path());
    fs::rename(saveFile(), real);
    fs::create_symlink("../elsewhere/real.sav", saveFile());
    start();
    EXPECT_EQ(GameDataManager::gdMaxScore, 8);
    store().SetGameScore(9);
    EXPECT_TRUE(fs::is_symlink(saveFile()));
    EXPECT_EQ(wordAt(testing::aes(testing::readFile(real), false), 0), 9u);
}

// A full disk during a round: every save fails and is told once; the values stay in memory; once
// there is room again the next safe moment (quitting, going to the background, the next save) writes
// them, and the player is told it landed.
TEST_F(GameDataManagerTest, AFailedSaveIsTriedAgainUntilItLands) {
    const struct {
        const char* moment;
        std::function<void(testing::ManagerFixture&, GameDataManager&)> act;
    } cases[] = {
        {"quitting", [](auto&, GameDataManager&) {}},
        {"going to the background", [](auto&, GameDataManager& s) { s.onApplicationPause(true); }},
        {"the next save point", [](auto&, GameDataManager& s) { s.SetGameScore(13); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(data());
        start();
        store().SetGameScore(3);
        simulateFullDisk(true);
        ::testing::internal::CaptureStderr();
        store().SetGameScore(12);
        store().onEggGetFlag(3);
        EXPECT_FALSE(store().Save()) << c.moment;
        EXPECT_FALSE(store().SaveIfPending()) << c.moment;
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << c.moment << ": told once: " << told;
        EXPECT_FALSE(store().progressKept()) << c.moment;
        EXPECT_EQ(wordAt(savedPlain(), 0), 3u) << c.moment << ": the old save stays whole";
        simulateFullDisk(false);  // room again

        ::testing::internal::CaptureStderr();
        c.act(*this, store());
        start();  // the run ends (and the next one reads what is on disk)
        const std::string landed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(landed.find("is written now"), std::string::npos) << c.moment << ": " << landed;
        EXPECT_GE(GameDataManager::gdMaxScore, 12) << c.moment;
        EXPECT_TRUE(store().checkEggGetFlag(3)) << c.moment;
        EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 2)
            << c.moment << ": the save and its previous generation, no temporary";
    }
}

// Through the store: a flip in the values' blocks or far from them is told and kept aside, and the
// load keeps what still decrypts. The saves before left a previous generation that holds the same
// score without the dishes: a flip in the first block is mended from it, one in the dishes' block
// falls back on its dishes (none).
TEST_F(GameDataManagerTest, AFlippedByteIsKeptAsideAndWhatStillDecryptsIsKept) {
    start();
    store().SetGameScore(4321);
    for (int d : {0, 5, 17, 41}) store().onEggGetFlag(d);
    ASSERT_TRUE(store().Save());
    const Bytes genuine = testing::readFile(saveFile());
    const struct {
        size_t at;
        int32_t best;
        bool dishesKept;
    } cases[] = {{0, 4321, true}, {17, 4321, false}, {40, 4321, true}, {400, 4321, true}, {8191, 4321, true}};
    for (const auto& c : cases) {
        Bytes file = genuine;
        file[c.at] ^= 0x01;
        testing::writeFile(saveFile(), file);
        fs::remove(saveFile().string() + ".damaged");
        ::testing::internal::CaptureStderr();
        start();
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("is damaged"), std::string::npos) << "byte " << c.at << ": " << told;
        EXPECT_EQ(testing::readFile(saveFile().string() + ".damaged"), file) << "byte " << c.at;
        EXPECT_EQ(GameDataManager::gdMaxScore, c.best) << "byte " << c.at;
        for (int d : {0, 5, 17, 41}) EXPECT_EQ(store().checkEggGetFlag(d), c.dishesKept) << "byte " << c.at;
        for (int d : {1, 21, 40}) EXPECT_FALSE(store().checkEggGetFlag(d)) << "byte " << c.at;
        ASSERT_TRUE(store().Save());
        testing::writeFile(saveFile(), genuine);
    }
}

TEST_F(GameDataManagerTest, TruncatedFileKeepsTheBlocksItStillHas) {
    Bytes plain(8192, 0);
    testing::putWord(plain, 0, 321);
    // 0x30 sets bits 4 and 5 of word 3, flags 100 and 101. The word at byte 20 begins with flag
    // 128, so its bit 0 is dish 28, the first dish of the second word.
    testing::putWord(plain, 16, 0x30u);  // dishes 0 and 1
    testing::putWord(plain, 20, 0x1u);   // dish 28
    writeSavedPlain(plain);
    Bytes cipher = testing::readFile(saveFile());
    cipher.resize(416);  // 26 whole blocks: the score and every flag word
    testing::writeFile(saveFile(), cipher);

    start();
    EXPECT_EQ(GameDataManager::gdMaxScore, 321);
    for (int d = 0; d < kEggDishCount; ++d)
        EXPECT_EQ(store().checkEggGetFlag(d), d == 0 || d == 1 || d == 28) << "dish " << d;
}

// Whichever dish a short file holds, the last one of the table included, it counts as progress: the
// save's idea of which flags are dishes is the table's.
TEST_F(GameDataManagerTest, TruncatedFileHoldingAnyOneDishKeepsIt) {
    for (int dish = 0; dish < kEggDishCount; ++dish) {
        const int flag = kDishFlagBase + dish;
        Bytes plain(8192, 0);
        testing::putWord(plain, 0, 321);
        // The dishes span two words: dish 27 is flag 127, bit 31 of word 3 at byte 16, and dish 28
        // is flag 128, bit 0 of word 4 at byte 20. Walking through all dishes crosses that border.
        testing::putWord(plain, 4 + 4 * static_cast<size_t>(flag / 32), 1u << (flag % 32));
        writeSavedPlain(plain);
        Bytes cipher = testing::readFile(saveFile());
        cipher.resize(416);  // 26 whole blocks: the score and every flag word
        testing::writeFile(saveFile(), cipher);

        start();
        fs::remove(saveFile().string() + ".damaged");  // each file is copied aside afresh
        EXPECT_EQ(GameDataManager::gdMaxScore, 321) << "dish " << dish;
        for (int d = 0; d < kEggDishCount; ++d)
            EXPECT_EQ(store().checkEggGetFlag(d), d == dish) << "file holds dish " << dish << ", dish " << d;
    }
}

// What such bytes decrypt to is not laid down here, so only the range of the loaded score is
// checked. A length of 1000 is 62 blocks and a half.
TEST_F(GameDataManagerTest, ForeignOrShortFilesLoadWithoutHarm) {
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"five bytes", {'h', 'e', 'l', 'l', 'o'}},
        {"not a multiple of the block", Bytes(1000, 0xA5)},
        {"too long", Bytes(20000, 0x5A)},
    };
    for (const auto& c : cases) {
        testing::writeFile(saveFile(), c.bytes);
        start();
        EXPECT_GE(GameDataManager::gdMaxScore, 0) << c.what;
        EXPECT_LE(GameDataManager::gdMaxScore, 99999) << c.what;
        EXPECT_EQ(testing::readFile(saveFile()), c.bytes) << c.what << ": a load never rewrites the file";
        // The score is cut to 99999 and counts as a new best, so this call alone writes the file;
        // Save is not called.
        store().SetGameScore(100000);
        EXPECT_EQ(testing::aes(testing::readFile(saveFile()), false).size(), 8192u) << c.what;
        EXPECT_EQ(wordAt(savedPlain(), 0), 99999u) << c.what << ": the next save replaces it whole";
    }
}

// A save path that exists but cannot be read as a file (here a folder, since tests run as root).
TEST_F(GameDataManagerTest, UnreadableFileKeepsTheValuesInMemory) {
    start();
    store().SetGameScore(55);
    store().onEggGetFlag(2);
    // The file has to go first, because a folder cannot be created under a name that a file still
    // holds.
    fs::remove(saveFile());
    fs::create_directories(saveFile());
    EXPECT_FALSE(store().Load());
    EXPECT_EQ(GameDataManager::gdMaxScore, 55);
    EXPECT_TRUE(store().checkEggGetFlag(2));
    EXPECT_TRUE(fs::is_directory(saveFile()));
}

TEST_F(GameDataManagerTest, OnlyAStrictlyBetterScoreIsANewBestAndSaved) {
    start();
    store().SetGameScore(10);
    store().SetGameScore(12);
    EXPECT_EQ(GameDataManager::gdNowScore, 12);
    EXPECT_EQ(GameDataManager::gdMaxScore, 12);
    EXPECT_TRUE(GameDataManager::gdMaxScoreUpdateFlag);
    EXPECT_EQ(wordAt(savedPlain(), 0), 12u);

    // Unsaved changes in memory show whether a later call wrote the file.
    store().onEggGetFlag(3);
    // An equal score is no new best. The other rows show that the current score is clamped before
    // it is compared: -5 and 10000000 both become 0.
    const struct { int32_t score, now; } notBetter[] = {{12, 12}, {10, 10}, {-5, 0}, {10000000, 0}};
    for (const auto& c : notBetter) {
        store().SetGameScore(c.score);
        EXPECT_EQ(GameDataManager::gdNowScore, c.now) << "score " << c.score;
        EXPECT_FALSE(GameDataManager::gdMaxScoreUpdateFlag) << "score " << c.score;
        EXPECT_EQ(GameDataManager::gdMaxScore, 12) << "score " << c.score;
        // Dish 3 is flag 103, bit 7 of the word at byte 16. It was set in memory only, so as long
        // as this word is 0 on disk, the call has not saved.
        EXPECT_EQ(wordAt(savedPlain(), 16), 0u) << "score " << c.score << " saved the file";
    }

    store().SetGameScore(150000);
    EXPECT_EQ(GameDataManager::gdNowScore, 99999);
    EXPECT_TRUE(GameDataManager::gdMaxScoreUpdateFlag);
    EXPECT_EQ(wordAt(savedPlain(), 0), 99999u);
    EXPECT_EQ(wordAt(savedPlain(), 16), 1u << 7) << "dish 3 went out with the new best";
}

TEST_F(GameDataManagerTest, DishFlagsAreFlagsFromOneHundredOn) {
    start();
    store().onEggGetFlag(5);
    EXPECT_TRUE(store().checkEggGetFlag(5));
    store().Save();
    EXPECT_EQ(wordAt(savedPlain(), 4 + 4 * 3), 1u << 9) << "flag 105 is bit 9 of word 3";
    store().onEggGetFlag(6);
    // Dishes 5 and 6 are neighbouring bits of the same word, so clearing one while the other stays
    // shows that only the single bit is changed.
    store().offEggGetFlag(5);
    EXPECT_FALSE(store().checkEggGetFlag(5));
    EXPECT_TRUE(store().checkEggGetFlag(6));
    // 3100 + 100 is flag 3200, the first one past the 100 words of 32 flags, which end at 3199.
    EXPECT_THROW(store().onEggGetFlag(3100), std::out_of_range);
}

// A path whose parent is a regular file cannot be written by anyone, root included.
TEST_F(GameDataManagerTest, FailedWriteKeepsTheOldFileAndAnswersFalse) {
    start();
    store().SetGameScore(12);
    const Bytes old = testing::readFile(saveFile());

    const fs::path parked = data().string() + ".parked";
    fs::rename(data(), parked);
    testing::writeFile(data(), {'x'});
    store().SetGameScore(20);
    EXPECT_FALSE(store().Save());
    EXPECT_EQ(GameDataManager::gdMaxScore, 20) << "the value stays in memory for the next try";
    fs::remove(data());
    fs::rename(parked, data());

    EXPECT_EQ(testing::readFile(saveFile()), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 2)
        << "the save and its previous generation; no temporary file is left behind";
    EXPECT_TRUE(store().Save()) << "the next save tries again";
    EXPECT_EQ(wordAt(savedPlain(), 0), 20u);
}

TEST_F(GameDataManagerTest, UnusableDataFolderAtFirstStartKeepsZeros) {
    const fs::path blocker = data().parent_path() / "blocker";
    testing::writeFile(blocker, {'x'});
    // The data folder would have to be created below a regular file, which cannot work, so loading
    // and saving both fail while the run starts with zeros.
    start(SystemLanguage::Japanese, blocker / "data");
    EXPECT_EQ(GameDataManager::gdMaxScore, 0);
    EXPECT_FALSE(store().Load());
    EXPECT_FALSE(store().Save());
    EXPECT_TRUE(fs::is_regular_file(blocker));
}

// The managers are single objects reached through Instance(). A second one must mark itself
// removed as soon as it is added, without creating a system object or loading. The frames run
// afterwards show that clearing it away does not take the serving one with it.
TEST_F(GameDataManagerTest, SecondCopyStepsAsideWithoutAnotherStartUp) {
    start(SystemLanguage::ChineseTraditional);
    GameManager* serving = GameManager::Instance();
    QabLib_GSystem* system = serving->gSys.get();
    GameDataManager::gdMaxScore = 77;  // in memory only: a second start-up would reload 0

    SceneObject& copy = engine().createObject("ManagerObject");
    auto& secondManager = copy.add<GameManager>();
    auto& secondStore = copy.add<GameDataManager>();
    EXPECT_TRUE(secondManager.removed());
    EXPECT_TRUE(secondStore.removed());
    EXPECT_EQ(secondManager.gSys, nullptr);
    engine().runFrame();
    engine().runFrame();

    EXPECT_EQ(GameManager::Instance(), serving);
    EXPECT_EQ(GameManager::Instance()->gSys.get(), system);
    EXPECT_EQ(GameDataManager::Instance(), &store());
    EXPECT_EQ(GameDataManager::gdMaxScore, 77);
    EXPECT_EQ(GameDataManager::selectLanguage, 1);
}

TEST_F(GameDataManagerTest, StoredVolumesDefaultToFullWhenAbsent) {
    start();
    EXPECT_EQ(GameDataManager::storedBgmVolume(engine().prefs()), 100);
    EXPECT_EQ(GameDataManager::storedSeVolume(engine().prefs()), 100);
    engine().prefs().setInt("BgmVolume", 30);
    // A stored 0 is a choice of the player and must come back as 0; only a missing key means 100.
    engine().prefs().setInt("SeVolume", 0);
    EXPECT_EQ(GameDataManager::storedBgmVolume(engine().prefs()), 30);
    EXPECT_EQ(GameDataManager::storedSeVolume(engine().prefs()), 0);
}

// A file of the wrong size or with bytes outside the fields is damaged: kept aside byte for byte,
// told once, and taken only for what it can vouch for; the next save writes a genuine file.
TEST_F(GameDataManagerTest, DamagedFileIsCopiedAsideToldOnceAndNotTakenAsProgress) {
    Bytes plain(8192, 0);
    testing::putWord(plain, 0, 321);
    testing::putWord(plain, 16, 0x30u);  // dishes 0 and 1
    const Bytes genuine = testing::aes(plain, true);
    Bytes flipped = genuine;
    // Byte 6000 lies in block 375, and the flip also reaches block 376. Both are far behind the
    // fields, which end at byte 404, so score and dishes survive and only the padding shows the
    // damage.
    flipped[6000] ^= 0x80;
    Bytes longer = genuine;
    longer.push_back(0);
    // The told text is the part that follows "is damaged". Some rows give the whole message and
    // others only the reason, because it is searched for and not compared as a whole.
    const struct {
        const char* what;
        Bytes bytes;
        int32_t best;
        bool dishes;
        const char* told;
    } cases[] = {
        {"empty",
         {},
         0,
         false,
         "(it is 0 bytes long, not 8192); a copy is kept as savedataa.sav.damaged; progress starts fresh"},
        {"random", Bytes(8192, 0x5A), 0, false, "(it holds bytes that no save writes)"},
        {"a flipped bit", flipped, 321, true,
         "(it holds bytes that no save writes); a copy is kept as savedataa.sav.damaged; the progress it "
         "still holds is kept"},
        {"truncated after the fields", Bytes(genuine.begin(), genuine.begin() + 416), 321, true,
         "(it is 416 bytes long, not 8192); a copy is kept as savedataa.sav.damaged; the progress it still "
         "holds is kept"},
        {"one byte too long", longer, 321, true, "(it is 8193 bytes long, not 8192)"},
        // Six whole blocks of noise: nothing after the fields to check, but flags no save sets.
        {"short noise", Bytes(100, 0x5A), 0, false,
         "(it is 100 bytes long, not 8192 and holds bytes that no save writes); a copy is kept as "
         "savedataa.sav.damaged; progress starts fresh"},
    };
    const fs::path copy = saveFile().string() + ".damaged";
    for (const auto& c : cases) {
        fs::remove(copy);
        testing::writeFile(saveFile(), c.bytes);
        ::testing::internal::CaptureStderr();
        start();
        store().Load();  // a second load in the same run tells nothing more and copies nothing more
        const std::string told = ::testing::internal::GetCapturedStderr();
        // Counting the line breaks catches a second report from the repeated load, which a search
        // for the text alone would miss.
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << c.what << ": " << told;
        EXPECT_NE(told.find("tamago: the save file " + saveFile().string() + " is damaged " + c.told),
                  std::string::npos)
            << c.what << ": " << told;
        EXPECT_TRUE(GameDataManager::saveWasDamaged()) << c.what;
        EXPECT_EQ(GameDataManager::damagedCopyPath(), copy) << c.what;
        EXPECT_EQ(testing::readFile(copy), c.bytes) << c.what;
        EXPECT_EQ(testing::readFile(saveFile()), c.bytes) << c.what << ": a load writes nothing over it";
        EXPECT_EQ(GameDataManager::gdMaxScore, c.best) << c.what;
        EXPECT_EQ(store().checkEggGetFlag(0) && store().checkEggGetFlag(1), c.dishes) << c.what;
        EXPECT_FALSE(store().checkEggGetFlag(2)) << c.what;

        // One more than the loaded best is strictly better, so the call saves by itself, also in
        // the rows where nothing was kept and the best is 0.
        store().SetGameScore(c.best + 1);
        EXPECT_EQ(wordAt(savedPlain(), 0), uint32_t(c.best + 1)) << c.what;
        EXPECT_EQ(testing::readFile(copy), c.bytes) << c.what << ": the copy outlives the save";
        start();
        EXPECT_FALSE(GameDataManager::saveWasDamaged()) << c.what << ": what the save wrote is genuine";
    }
}

// The name for the copy is already taken, so the store has to move on to the next free one, ending
// in .2, and leave the older copy as it was.
TEST_F(GameDataManagerTest, ADamagedCopyIsNeverWrittenOverByAnother) {
    const fs::path first = saveFile().string() + ".damaged";
    testing::writeFile(first, {'o', 'l', 'd'});
    testing::writeFile(saveFile(), {1, 2, 3});
    start();
    EXPECT_EQ(testing::readFile(first), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(GameDataManager::damagedCopyPath(), saveFile().string() + ".damaged.2");
    EXPECT_EQ(testing::readFile(GameDataManager::damagedCopyPath()), (Bytes{1, 2, 3}));
    EXPECT_TRUE(store().Save());
}

TEST_F(GameDataManagerTest, AGenuineFileIsNeitherCopiedNorReported) {
    start();
    store().SetGameScore(99);
    ::testing::internal::CaptureStderr();
    start();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(GameDataManager::saveWasDamaged());
    EXPECT_EQ(GameDataManager::saveNotice(), "");
    EXPECT_EQ(GameDataManager::gdMaxScore, 99);
    EXPECT_EQ(std::distance(fs::directory_iterator(data()), fs::directory_iterator()), 2)
        << "only the save and its previous generation";
}

// A named pipe in the save file's place: read without waiting, reported, and never written over.
TEST_F(GameDataManagerTest, SomethingUnreadableInTheSaveFilesPlaceIsNeverWrittenOver) {
    fs::create_directories(data());
    // Opening a pipe for reading normally blocks until a writer appears, and none does here. A
    // load that opened the path in the ordinary way would hang in start().
    ASSERT_EQ(::mkfifo(saveFile().c_str(), 0644), 0);
    ::testing::internal::CaptureStderr();
    start();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tamago: cannot read the save file " + saveFile().string() +
                  ": it is a named pipe, not a file; progress of this run is not saved\n");
    store().SetGameScore(40);
    EXPECT_EQ(GameDataManager::gdMaxScore, 40) << "the game plays on";
    EXPECT_FALSE(store().Save());
    // The reason is kept for the whole run, so a caller can still show it long after the message
    // was printed at the start.
    EXPECT_EQ(store().savesRefusedBecause(),
              "cannot read the save file " + saveFile().string() + ": it is a named pipe, not a file");
    EXPECT_TRUE(fs::is_fifo(saveFile()));
}

// Another process holding the data folder: this run plays on, waits briefly at start, saves nothing.
TEST_F(GameDataManagerTest, ASecondWriterWaitsBrieflyThenSavesNothing) {
    Bytes plain(8192, 0);
    testing::putWord(plain, 0, 10);
    writeSavedPlain(plain);
    const Bytes before = testing::readFile(saveFile());
    // The test holds the lock itself and so plays the other process. It must keep the returned
    // object, because dropping it frees the folder, as other.reset() does further down.
    auto other = FolderLock::acquire(data(), std::chrono::milliseconds(0));
    ASSERT_TRUE(other);
    ::testing::internal::CaptureStderr();
    const auto began = std::chrono::steady_clock::now();
    start();
    // Only the lower limit is checked: the start must have waited its full time before giving up,
    // while an upper limit would fail on a slow machine.
    EXPECT_GE(std::chrono::steady_clock::now() - began,
              std::chrono::milliseconds(GameDataManager::SAVE_LOCK_WAIT_MS));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tamago: another tamago is using " + data().string() + "; progress of this run is not saved\n");
    EXPECT_FALSE(store().holdsDataFolder());
    EXPECT_EQ(GameDataManager::gdMaxScore, 10) << "the file is still read";
    store().SetGameScore(20);
    EXPECT_FALSE(store().Save());
    EXPECT_EQ(testing::readFile(saveFile()), before);
    other.reset();
    start();
    EXPECT_TRUE(store().holdsDataFolder());
    EXPECT_TRUE(store().Save());
}

// A browser tab hands the data folder to another and takes it back later: while it is let go nothing is
// saved; taken back, the save is read as the other holder left it, before anything is written.
TEST_F(GameDataManagerTest, AFolderLetGoAndTakenBackIsReadAgainBeforeAnySave) {
    start();
    store().SetGameScore(10);
    store().releaseDataFolder("another tamago tab took the progress over");
    EXPECT_FALSE(store().holdsDataFolder());
    Bytes plain(8192, 0);
    testing::putWord(plain, 0, 30);
    writeSavedPlain(plain);  // the other holder's best
    const Bytes theirs = testing::readFile(saveFile());
    store().SetGameScore(20);
    EXPECT_FALSE(store().Save());
    EXPECT_EQ(testing::readFile(saveFile()), theirs);

    ASSERT_TRUE(store().retakeDataFolder());
    EXPECT_TRUE(store().holdsDataFolder());
    EXPECT_EQ(GameDataManager::gdMaxScore, 30);
    EXPECT_EQ(testing::readFile(saveFile()), theirs) << "taking it back writes nothing";
    store().SetGameScore(40);
    EXPECT_EQ(wordAt(savedPlain(), 0), 40u);
}

// The save and its damaged copies are the player's own: readable by them alone, whatever the umask.
TEST_F(GameDataManagerTest, TheSaveAndItsCopiesArePrivate) {
    // Under this mask a file created with 0666 would end up as 0664, readable by group and others,
    // so 0600 can only come from the store itself. The mask belongs to the whole process and is
    // put back before any ASSERT can leave the test.
    const mode_t old = ::umask(002);
    // The wrong length makes the start set a copy aside, and the new best then writes a fresh
    // save, so both files exist to be checked.
    testing::writeFile(saveFile(), Bytes(100, 1));
    start();
    store().SetGameScore(5);
    ::umask(old);
    for (const fs::path& file : {saveFile(), fs::path(saveFile().string() + ".damaged")}) {
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
}

TEST_F(GameDataManagerTest, StartUpRemovesTheTemporariesOfAKilledSave) {
    start();
    store().SetGameScore(12);
    const Bytes saved = testing::readFile(saveFile());
    // The names share one form: a dot, the name of the target file, another dot and six letters or
    // digits. The clean-up has to cover the save, the preferences and the numbered damaged copies,
    // but must spare other files such as notes.txt.
    const char* leftovers[] = {".savedataa.sav.Qx81aZ", ".savedataa.sav.000000", ".prefs.json.aB3dE9",
                               ".savedataa.sav.damaged.x1Y2z3", ".savedataa.sav.damaged.2.Q0q0Q0"};
    for (const char* name : leftovers) testing::writeFile(data() / name, Bytes(100, 7));
    testing::writeFile(data() / "notes.txt", {'k'});
    start();
    for (const char* name : leftovers) EXPECT_FALSE(fs::exists(data() / name)) << name;
    EXPECT_TRUE(fs::exists(data() / "notes.txt"));
    EXPECT_EQ(testing::readFile(saveFile()), saved);
}

}  // namespace
}  // namespace tamago
