// The dish catalogue: the score-to-dish rule in both languages, the two lists' invariants, the
// description layout and the picture paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/dishes/EggDishDataSet001.h"
#include "game/progress/EggDishFlags.h"
#include "game/progress/GameDataManager.h"
#include "tests/game/GameTestSupport.h"

namespace tamago {
namespace {

// Sets the shared static language for one block and puts the old value back on leaving it, also
// when an ASSERT returns early or an exception passes through. Without this, one test's language
// would leak into the next.
class LanguageScope {
  public:
    explicit LanguageScope(int language) : saved_(GameDataManager::selectLanguage) {
        GameDataManager::selectLanguage = language;
    }
    ~LanguageScope() { GameDataManager::selectLanguage = saved_; }

  private:
    int saved_;
};

// Counts the bytes that start a character: in UTF-8 a continuation byte has the form 10xxxxxx, so
// masking it with 0xC0 gives 0x80. For example, 卵 is E5 8D B5; only E5 is counted, which makes
// one.
size_t codePoints(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Gives one line more than there are line breaks, so "a\nb" gives two. An empty text or a trailing
// break yields an empty line, which the layout test then rejects.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(text.substr(from, nl - from));
    lines.push_back(text.substr(from));
    return lines;
}

struct ScoreCase {
    int score;
    int dish;
    const char* nameJa;
    const char* nameCn;
};

// The rows sit on both sides of the limits: 159 still earns dish 19 and 160 earns dish 20, which
// lasts up to 174, since 175 is the minimum of dish 21. Scores below 0 reach no minimum and still
// earn dish 0.
TEST(EggDishCatalogue, ScoreEarnsTheDishWithTheHighestMinimumReached) {
    const ScoreCase cases[] = {
        {-1, 0, "生卵", "生雞蛋"},
        {-100000, 0, "生卵", "生雞蛋"},
        {0, 0, "生卵", "生雞蛋"},
        {2, 0, "生卵", "生雞蛋"},
        {3, 1, "目玉焼き", "荷包蛋"},
        {9, 2, "ゆで卵", "水煮蛋"},
        {10, 3, "目玉焼きトースト", "荷包蛋土司"},
        {45, 9, "茶碗蒸し", "茶碗蒸"},
        {159, 19, "かに玉あんかけ", "天津飯"},
        {160, 20, "プリン", "布丁"},
        {174, 20, "プリン", "布丁"},
        {175, 21, "オムそば", "蛋包炒麵"},
        {799, 39, "目玉焼きハンバーグ", "荷包蛋漢堡排"},
        {800, 40, "卵かけご飯", "生雞蛋拌飯"},
        {999, 40, "卵かけご飯", "生雞蛋拌飯"},
        {1000, 41, "ゴールデンエッグ", "超級無敵尊爵黃金蛋"},
    };
    for (const ScoreCase& c : cases) {
        for (int language : {0, 1}) {
            LanguageScope scope(language);
            const EggDishData& dish = EggDishDataSet001::getDataFromScore(c.score);
            EXPECT_EQ(dish.ID, c.dish) << "score " << c.score << ", language " << language;
            EXPECT_EQ(dish.Name, language == 0 ? c.nameJa : c.nameCn) << "score " << c.score;
            // Compares addresses, not contents: the lookup has to hand out the record in the list
            // itself, so a reference to it stays good and no copy is made.
            EXPECT_EQ(&dish, &EggDishDataSet001::eggData()[language][c.dish])
                << "the shared record, score " << c.score;
        }
    }
    // Dishes are appended with rising bands, so the highest score earns whichever row is last.
    EXPECT_EQ(EggDishDataSet001::getDataFromScore(GameDataManager::DEF_SCORE_MAX).ID, kEggDishCount - 1);
}

// Code that indexes a list by dish ID, in either language, depends on what is checked here: ID
// equals position, and both lists have the same length.
TEST(EggDishCatalogue, BothListsHoldTheSameDishesInAscendingOrder) {
    const auto& lists = EggDishDataSet001::eggData();
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists[0].size(), static_cast<size_t>(kEggDishCount));
    ASSERT_EQ(lists[1].size(), static_cast<size_t>(kEggDishCount));
    EXPECT_EQ(lists[0][0].Num, 0);
    for (int i = 0; i < kEggDishCount; ++i) {
        const EggDishData& ja = lists[0][i];
        const EggDishData& cn = lists[1][i];
        EXPECT_EQ(ja.ID, i);
        EXPECT_EQ(cn.ID, i);
        // Equal minimums make a score earn the same dish in both languages, so a language change
        // does not alter which flag is unlocked.
        EXPECT_EQ(ja.Num, cn.Num) << "dish " << i;
        EXPECT_EQ(ja.FileName, cn.FileName) << "dish " << i;
        EXPECT_NE(ja.Info, cn.Info) << "dish " << i;
        // The file name starts with the ID in two digits and an underscore: dish 5 gives "05_" and
        // dish 37 gives "37_".
        EXPECT_EQ(ja.FileName.substr(0, 3), (i < 10 ? "0" : "") + std::to_string(i) + "_") << "dish " << i;
        if (i > 0) {
            // Strictly greater, because with two equal minimums one of the two dishes could not be
            // earned by any score.
            EXPECT_GT(ja.Num, lists[0][i - 1].Num) << "dish " << i;
        }
    }
    EXPECT_EQ(lists[0][41].Num, 1000);
    EXPECT_LT(lists[0][40].Num, 1000);
}

TEST(EggDishCatalogue, EveryDescriptionHasThreeLinesOfAtMostThirteenCharacters) {
    for (int language : {0, 1}) {
        for (const EggDishData& dish : EggDishDataSet001::eggData()[language]) {
            const auto lines = splitLines(dish.Info);
            ASSERT_EQ(lines.size(), 3u)
                << "dish " << dish.ID << ", language " << language << ": " << dish.Info;
            for (const std::string& line : lines) {
                EXPECT_FALSE(line.empty()) << "dish " << dish.ID << ", language " << language;
                // Measured in characters, not bytes: thirteen kana or kanji of three bytes each
                // already take 39 bytes in UTF-8.
                EXPECT_LE(codePoints(line), 13u)
                    << "dish " << dish.ID << ", language " << language << ": " << line;
            }
        }
    }
}

TEST(EggDishCatalogue, NameAndInfoFollowTheCurrentLanguage) {
    for (int language : {0, 1}) {
        LanguageScope scope(language);
        EXPECT_EQ(&EggDishDataSet001::getEggDataList(), &EggDishDataSet001::eggData()[language]);
        EXPECT_EQ(EggDishDataSet001::getEggInfoName(9), language == 0 ? "茶碗蒸し" : "茶碗蒸");
        EXPECT_EQ(EggDishDataSet001::getEggInfoInfo(5), EggDishDataSet001::eggData()[language][5].Info);
    }
    // This scope also covers the direct assignment of 2 further down: its destructor restores the
    // language that was set before this line, whatever was written in between.
    LanguageScope scope(0);
    EXPECT_THROW(EggDishDataSet001::getEggInfoName(kEggDishCount), std::out_of_range);
    EXPECT_THROW(EggDishDataSet001::getEggInfoInfo(-1), std::out_of_range);
    GameDataManager::selectLanguage = 2;
    EXPECT_THROW(EggDishDataSet001::getEggDataList(), std::out_of_range);
}

// A path is built from the record's FileName, not from its display name: dish 40 is called 卵かけご飯
// but its file is 40_たまごかけご飯02. The small picture adds _小 before the extension and lies in the
// other folder.
TEST(EggDishCatalogue, PicturePathsUseTheDeliveredFileNamesInEitherLanguage) {
    struct PathCase {
        int id;
        const char* big;
        const char* small;
    };
    const PathCase cases[] = {
        {5, "TamagoGame/MesiImage/Big/05_出し巻き.png", "TamagoGame/MesiImage/Small/05_出し巻き_小.png"},
        {37, "TamagoGame/MesiImage/Big/37_カツ重.png", "TamagoGame/MesiImage/Small/37_カツ重_小.png"},
        {40, "TamagoGame/MesiImage/Big/40_たまごかけご飯02.png",
         "TamagoGame/MesiImage/Small/40_たまごかけご飯02_小.png"},
    };
    for (const PathCase& c : cases) {
        for (int language : {0, 1}) {
            LanguageScope scope(language);
            EXPECT_EQ(EggDishDataSet001::bigPicturePath(c.id), c.big) << "dish " << c.id;
            EXPECT_EQ(EggDishDataSet001::smallPicturePath(c.id), c.small) << "dish " << c.id;
        }
    }
    EXPECT_THROW(EggDishDataSet001::bigPicturePath(kEggDishCount), std::out_of_range);
}

TEST(EggDishCatalogue, PicturesWithoutTheSystemObjectAreNone) {
    // The test only means something while no manager exists, so a manager left over from an
    // earlier test ends it here.
    ASSERT_EQ(GameManager::Instance(), nullptr);
    for (auto get : {&EggDishDataSet001::getBigEggSprite, &EggDishDataSet001::getBigEggImageSprite,
                     &EggDishDataSet001::getSmallEggSprite, &EggDishDataSet001::getSmallEggImageSprite})
        EXPECT_EQ(get(5), nullptr);
}

// Reads a picture as {'P', width, height}; enough to see which file a sprite came from.
class TinyCodec : public ImageCodec {
  public:
    std::optional<Image> decode(std::span<const uint8_t> bytes) override {
        // The length is tested first, so the first byte is read only when there is one. The bytes
        // {'P', 8, 4} give a blank picture 8 wide and 4 high.
        if (bytes.size() != 3 || bytes[0] != 'P') return std::nullopt;
        return Image::blank(bytes[1], bytes[2]);
    }
    std::optional<std::vector<uint8_t>> encodePng(const Image&) override { return std::nullopt; }
};

// Only dish 5 gets picture files, and their sizes differ, so a sprite's width tells which file it
// came from: 8 for the big one, 3 for the small one. The codec is handed over by address and is
// therefore a member, which lives on after SetUp returns.
class EggDishPictures : public testing::ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        testing::writeFile(resources() / "TamagoGame/MesiImage/Big/05_出し巻き.png", {'P', 8, 4});
        testing::writeFile(resources() / "TamagoGame/MesiImage/Small/05_出し巻き_小.png", {'P', 3, 2});
        start(SystemLanguage::ChineseTraditional);
        engine().graphics().setFallbackCodec(&codec_);
    }

  private:
    TinyCodec codec_;
};

TEST_F(EggDishPictures, FourPictureOperationsPickFileAndPivot) {
    struct PictureCase {
        const char* what;
        std::shared_ptr<Sprite> (*get)(int);
        int width;
        Vec2 pivot;
    };
    const PictureCase cases[] = {
        {"big, centred", &EggDishDataSet001::getBigEggSprite, 8, {0.5f, 0.5f}},
        {"big, bottom-left", &EggDishDataSet001::getBigEggImageSprite, 8, {0, 0}},
        {"small, centred", &EggDishDataSet001::getSmallEggSprite, 3, {0.5f, 0.5f}},
        {"small, bottom-left", &EggDishDataSet001::getSmallEggImageSprite, 3, {0, 0}},
    };
    for (const PictureCase& c : cases) {
        auto first = c.get(5);
        ASSERT_NE(first, nullptr) << c.what << ": " << gameManager().gSys->lastError();
        EXPECT_EQ(first->width(), c.width) << c.what;
        EXPECT_FLOAT_EQ(first->pivot.x, c.pivot.x) << c.what;
        EXPECT_FLOAT_EQ(first->pivot.y, c.pivot.y) << c.what;
        // The first sprite is still held during the second call, so a new one cannot reuse its
        // address and the comparison of pointers is sound.
        EXPECT_NE(c.get(5), first) << c.what << ": every call makes a new sprite";
    }
}

TEST_F(EggDishPictures, MissingPictureFileGivesNoSprite) {
    EXPECT_EQ(EggDishDataSet001::getBigEggSprite(3), nullptr);
    // This is the later of the two failures, so its file name is the one expected in the last
    // error.
    EXPECT_EQ(EggDishDataSet001::getSmallEggImageSprite(40), nullptr);
    EXPECT_NE(gameManager().gSys->lastError().find("40_たまごかけご飯02_小.png"), std::string::npos)
        << gameManager().gSys->lastError();
}

}  // namespace
}  // namespace tamago
