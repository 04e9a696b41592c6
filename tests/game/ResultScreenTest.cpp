// The result screen run from its scene file: the dish a score earns, the badge, the save at most
// once, the captured frame's sizes, and the three-frame share.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/Files.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/progress/GameDataManager.h"
#include "game/result/GameResultScript.h"
#include "game/shell/GameManager.h"
#include "lib/core/QabLib_SaveRecord.h"
#include "platform/share/SharePlugin.h"
#include "tests/common/Pixels.h"
#include "tests/common/TempDir.h"
#include "tests/game/ScreenRig.h"

namespace tamago {
namespace {

namespace fs = std::filesystem;

// The manager object is up (another screen ran first), a round has ended with `score`, and the game
// moves on to the result screen.
void showResult(test::ScreenRig& rig, int score, bool newBest, const std::function<void()>& between = {}) {
    // The first scene brings the managers up; the score and best flag are set after it, so nothing
    // done while it starts can overwrite them, and before the change, so the result screen finds
    // them when it sets up. `between` is handed on to the change, and tests use it to put things
    // in place before the screen reads them.
    rig.start("game_collection");
    GameDataManager::gdNowScore = score;
    GameDataManager::gdMaxScoreUpdateFlag = newBest;
    rig.change("Scene/game_result", 2, between);
}

// Dereferences the lookup as it is, so call it after showResult, when the result scene's objects
// exist.
GameResultScript& result(test::ScreenRig& rig) {
    return *rig.at<GameResultScript>("GameResult");
}

// Reads the file on disk, not the game's memory, so a dish that is unlocked but not yet stored
// gives false. A dish's flag is 100 plus its number: dish 0 is flag 100, dish 9 is flag 109. It
// needs the GameManager up, because the file is decoded with that object's gSys.
bool savedFlag(test::ScreenRig& rig, int flag) {
    std::ifstream in(rig.data() / "savedataa.sav", std::ios::binary);
    const QabBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const QabSaveRecord record = decodeSaveFile(*GameManager::Instance(rig.engine())->gSys, bytes);
    return QabLib_GSystem::checkFlag(record.flags, flag);
}

// Identifies the file itself rather than its content: a save that writes the same bytes again
// still shows as a different inode. Gives 0 when the file cannot be found.
ino_t inodeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// No save is prepared, so dish 9, which 45 points earn, is new and gets the badge. Memory and disk
// are checked apart, since an unlock could reach the one without the other.
TEST(ResultScreen, ANewDishShowsItsNameAndBadgeAndIsUnlockedAndSaved) {
    test::ScreenRig rig;
    showResult(rig, 45, true);
    EXPECT_EQ(rig.at<UIText>("Canvas/Score")->text, "45");
    EXPECT_EQ(rig.at<UIText>("Canvas/DishName")->text, "茶碗蒸し");
    EXPECT_TRUE(rig.engine().find("Canvas/StarBadge")->activeSelf());
    EXPECT_TRUE(rig.at<UIImage>("Canvas/NewRecord")->enabled());
    auto* food = rig.at<UIImage>("Canvas/FoodImage");
    ASSERT_TRUE(food->sprite);
    EXPECT_EQ(food->sprite->name, "TamagoGame/MesiImage/Big/09_茶碗蒸し.png");
    EXPECT_TRUE(GameDataManager::Instance(rig.engine())->checkEggGetFlag(9));
    EXPECT_TRUE(savedFlag(rig, 109)) << "the save file holds flag 100 + 9";
    EXPECT_EQ(rig.engine().targetFrameRate(), 30);
    EXPECT_FALSE(rig.engine().find("ResultCanvas")->activeSelf()) << "the full-size view starts closed";
}

// The stored best equals the score and dish 9 is already unlocked, so the new-best flag, set by
// hand, is the one thing that differs between the two passes. Without it there must be no write at
// all.
TEST(ResultScreen, TheSameDishAgainHasNoBadgeAndSavesOnlyOnANewBest) {
    for (bool newBest : {false, true}) {
        test::ScreenRig rig;
        rig.saveSet({"--best", "45", "--unlock", "9"});
        // Taken after saveSet has written its file and before the screen runs, so a changed inode
        // can come from nothing but the result screen's own save.
        const ino_t before = inodeOf(rig.data() / "savedataa.sav");
        showResult(rig, 45, newBest);
        EXPECT_FALSE(rig.engine().find("Canvas/StarBadge")->activeSelf()) << newBest;
        EXPECT_EQ(rig.at<UIImage>("Canvas/NewRecord")->enabled(), newBest);
        // A save replaces the file (written aside, then renamed over it).
        EXPECT_EQ(inodeOf(rig.data() / "savedataa.sav") != before, newBest) << "new best " << newBest;
    }
}

// The lowest score still earns a dish, number 0. With the new-best flag off, the stored flag 100
// shows that a new dish is reason enough to save.
TEST(ResultScreen, ScoreZeroEarnsTheRawEggOnTheFirstRound) {
    test::ScreenRig rig;
    showResult(rig, 0, false);
    EXPECT_EQ(rig.at<UIText>("Canvas/DishName")->text, "生卵");
    EXPECT_TRUE(rig.engine().find("Canvas/StarBadge")->activeSelf());
    EXPECT_TRUE(savedFlag(rig, 100));
}

// The capture of a 640 × 1136 screen on a small picture 200 units wide: 200 × 355, frame offset 60 × 75.5.
TEST(ResultScreen, CapturedFrameIsSizedByTheSmallPicturesWidth) {
    test::ScreenRig rig;
    // The sprite and the width must be there before the screen sizes its pictures. 200 differs
    // from the 150 the scene itself gives (see the next test), so a height worked out from the
    // wrong width would show.
    showResult(rig, 3, false, [&] {
        auto shot = rig.engine().graphics().createSprite(Image::blank(640, 1136, 4));
        GameManager::Instance(rig.engine())->SetResultSprite(shot);
        rig.engine().find("Canvas/MiniArea/MiniImage")->rect().sizeDelta = {200, 300};
    });
    auto* mini = rig.at<UIImage>("Canvas/MiniArea/MiniImage");
    auto* full = rig.at<UIImage>("ResultCanvas/Full/FullImage");
    ASSERT_TRUE(mini->sprite);
    EXPECT_EQ(mini->sprite, full->sprite);
    EXPECT_FLOAT_EQ(mini->object().rect().sizeDelta.x, 200);
    // The set height of 300 gives way to the picture's proportions: 200 × 1136 / 640 = 355.
    EXPECT_FLOAT_EQ(mini->object().rect().sizeDelta.y, 355);
    const Vec2 frame = rig.engine().find("Canvas/MiniArea/MiniButton")->rect().sizeDelta;
    EXPECT_FLOAT_EQ(frame.x, 60);
    EXPECT_FLOAT_EQ(frame.y, 75.5f);
    EXPECT_FLOAT_EQ(full->object().rect().sizeDelta.x, 640) << "the full view at the picture's own size";
    result(rig).ButtonResultSSON();
    EXPECT_TRUE(rig.engine().find("ResultCanvas")->activeSelf());
    result(rig).ButtonResultSSOFF();
    EXPECT_FALSE(rig.engine().find("ResultCanvas")->activeSelf());
}

// No sprite was handed to the GameManager, so the small picture stays empty and keeps the scene's
// width of 150 instead of being resized.
TEST(ResultScreen, WithoutACapturedFrameTheScenesPicturesStay) {
    test::ScreenRig rig;
    showResult(rig, 3, false);
    EXPECT_FALSE(rig.at<UIImage>("Canvas/MiniArea/MiniImage")->sprite);
    EXPECT_FLOAT_EQ(rig.engine().find("Canvas/MiniArea/MiniImage")->rect().sizeDelta.x, 150);
}

// Stands in for the platform's share service and keeps a copy of each item, so an empty list means
// that no share has gone out yet.
class RecordingShare : public ShareTarget {
  public:
    void share(Engine&, const ShareItem& item) override { items.push_back(item); }
    std::vector<ShareItem> items;
};

// Logs Show and Hide in the order they come, so a test can tell a hide without its show. It
// reports itself loaded at all times, and IsVisible does not follow the logged calls.
class RecordingBanner : public AdBannerView {
  public:
    void LoadAd(const AdRequest&) override {}
    void Show() override { calls.push_back("show"); }
    void Hide() override { calls.push_back("hide"); }
    void Destroy() override {}
    bool IsVisible() const override { return false; }
    bool IsLoaded() const override { return true; }
    std::vector<std::string> calls;
};

// Each run(1) is one step of the share: hide the banner and capture, hand the item over, show the
// banner again. The checks between the steps pin the order, not just the outcome.
TEST(ResultScreen, ShareTakesThreeFramesWithTheBannerHiddenForTheCapture) {
    struct Case {
        SystemLanguage language;
        int type;
        const char* text;
        const char* tag;
    };
    // The two cases cover both kinds of share: type 0 sends a fresh capture of the screen, type 1
    // the last round's stored picture. The language decides the hash tag.
    for (const Case& c : {Case{SystemLanguage::ChineseTraditional, 0, "7次防禦成功了！", "Tirrebo"},
                          Case{SystemLanguage::Japanese, 1, "7回成功！", "Zolvank"}}) {
        test::ScreenRig rig(c.language);
        RecordingShare share;
        auto banner = std::make_shared<RecordingBanner>();
        showResult(rig, 7, false, [&] { rig.engine().setService<ShareTarget>(&share); });
        // Put in after the screen is up, so calls made while it starts are not in the log and the
        // first entry must be the share's own hide.
        AdsManager::Instance(rig.engine())->bannerView = banner;
        result(rig).Share(c.type);
        rig.run(1);
        EXPECT_EQ(banner->calls, std::vector<std::string>{"hide"}) << "capture frame";
        EXPECT_TRUE(share.items.empty());
        rig.run(1);
        ASSERT_EQ(share.items.size(), 1u);
        auto* plugin = rig.at<SharePlugin>("ShareControl");
        EXPECT_EQ(plugin->hashTag, c.tag);
        EXPECT_EQ(share.items[0].text, plugin->composeText(c.text));
        // rfind with position 0 matches nowhere but at the start, so this asks whether the text
        // begins with the message and its tag, whatever composeText adds after them.
        EXPECT_EQ(share.items[0].text.rfind(std::string(c.text) + " #" + c.tag, 0), 0u)
            << share.items[0].text;
        if (c.type == 0) {
            ASSERT_TRUE(share.items[0].image);
            EXPECT_EQ(*share.items[0].image, plugin->cachePicturePath()) << "the capture of the frame before";
        } else {
            EXPECT_EQ(share.items[0].image, std::optional<fs::path>(rig.data() / "tamagolastss.png"));
        }
        rig.run(1);
        EXPECT_EQ(banner->calls, (std::vector<std::string>{"hide", "show"}));
        EXPECT_FALSE(result(rig).sharing());
    }
}

// The share must give up before it touches the banner: a hide here would have no later step to
// undo it.
TEST(ResultScreen, WithoutAShareComponentAShareEndsAtOnceAndLeavesTheBanner) {
    test::ScreenRig rig;
    auto banner = std::make_shared<RecordingBanner>();
    showResult(rig, 7, false);
    result(rig).goShareControl = nullptr;
    AdsManager::Instance(rig.engine())->bannerView = banner;
    result(rig).Share(0);
    rig.run(1);
    EXPECT_FALSE(result(rig).sharing());
    EXPECT_TRUE(banner->calls.empty());
}

// A full disk when the result screen saves: the new record and the new dish say they are not kept
// yet, in the player's language, until a later try lands (here going to the background), and the
// share picture taken meanwhile holds the game, not the notice over it.
TEST(ResultScreen, WhatIsNotSavedYetIsSaidUnderTheDishAndLeftOutOfTheSharePicture) {
    // `lang` is the index into kNotKept: 0 for Japanese, 1 for Chinese.
    for (SystemLanguage language : {SystemLanguage::Japanese, SystemLanguage::ChineseTraditional}) {
        const int lang = language == SystemLanguage::Japanese ? 0 : 1;
        test::ScreenRig rig(language);
        RecordingShare share;
        // The disk is full before the screen makes its save, so that first save is the one that
        // fails.
        showResult(rig, 45, true, [&] {
            rig.engine().setService<ShareTarget>(&share);
            simulateFullDisk(true);
        });
        SceneObject* line = rig.engine().find("Canvas/NotKept");
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->activeSelf()) << lang;
        EXPECT_EQ(line->get<UIText>()->text, GameResultScript::kNotKept[lang]);
        EXPECT_FALSE(savedFlag(rig, 109)) << lang;
        simulateFullDisk(false);  // room again, though nothing has tried yet

        // The notice is looked for before a frame has run, which proves it was up when the share
        // began. Without this the picture check below could pass simply because there was no
        // notice to leave out.
        result(rig).Share(0);
        bool noticeUp = false;
        for (SaveNoticeScript* n : rig.engine().findAll<SaveNoticeScript>(true)) noticeUp |= n->showing();
        EXPECT_TRUE(noticeUp) << lang << ": the notice is on screen while the picture is taken";
        // All three frames of the share, so the captured file is written before it is read.
        rig.run(3);
        const auto png = readFileBytes(rig.at<SharePlugin>("ShareControl")->cachePicturePath());
        ASSERT_TRUE(png) << lang;
        const auto picture = rig.engine().graphics().decode(*png);
        ASSERT_TRUE(picture) << lang;
        // Inside the notice's panel (its left edge, below its top): the panel's dark brown, or the game.
        const test::Rgb at = test::pixel(*picture, 45, int(960 * 0.64f) + 6);
        // The sampled point is x 45, y 614 + 6 = 620. The last argument is a tolerance, so a shade
        // close to the panel's brown counts as the panel too.
        EXPECT_FALSE(test::near(at, {88, 59, 36}, 24))
            << lang << ": the notice's panel is in the picture: " << at;

        // Room on the disk and a finished share do not clear the line; it goes once a save has
        // succeeded, which the pause below brings about.
        EXPECT_TRUE(line->activeSelf()) << lang;
        GameDataManager::Instance(rig.engine())->onApplicationPause(true);
        rig.run(1);
        EXPECT_TRUE(savedFlag(rig, 109)) << lang;
        EXPECT_FALSE(line->activeSelf()) << lang << ": kept now";
    }
}

}  // namespace
}  // namespace tamago
