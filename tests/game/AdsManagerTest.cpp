// The ads manager against a scripted fake SDK: the requests at set-up, the rewarded-video flow and
// its callbacks, the interstitial callback and the views.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/ads/AdsManager.h"

namespace tamago {
namespace {

// Records every call in one log; loads finish only when the test says so.
struct FakeSdk : AdsSdk {
    std::vector<std::string> log;
    std::vector<AdRequest> requests;

    // Serves for both the banner and the rectangle; the name given at creation starts each of its
    // log lines and tells them apart.
    struct View : AdBannerView {
        FakeSdk* sdk;
        std::string name;
        bool visible = false, loaded = false, destroyed = false;
        View(FakeSdk* s, std::string n) : sdk(s), name(std::move(n)) {}
        void LoadAd(const AdRequest& r) override {
            sdk->requests.push_back(r);
            sdk->log.push_back(name + ".load");
        }
        void Show() override {
            visible = true;
            sdk->log.push_back(name + ".show");
        }
        void Hide() override {
            visible = false;
            sdk->log.push_back(name + ".hide");
        }
        void Destroy() override {
            destroyed = true;
            sdk->log.push_back(name + ".destroy");
        }
        bool IsVisible() const override { return visible; }
        bool IsLoaded() const override { return loaded; }
    };
    struct Interstitial : AdInterstitial {
        FakeSdk* sdk;
        bool loaded = false;
        explicit Interstitial(FakeSdk* s) : sdk(s) {}
        void LoadAd(const AdRequest& r) override {
            sdk->requests.push_back(r);
            sdk->log.push_back("interstitial.load");
        }
        bool IsLoaded() const override { return loaded; }
        void Show() override { sdk->log.push_back("interstitial.show"); }
        void Destroy() override { sdk->log.push_back("interstitial.destroy"); }
    };
    // The SDK has one rewarded video for its whole life, handed out by reference, whereas views
    // and interstitials are created anew for each request.
    struct Video : AdRewardedVideo {
        FakeSdk* sdk = nullptr;
        bool loaded = false;
        std::string unit;
        void LoadAd(const AdRequest& r, const std::string& u) override {
            sdk->requests.push_back(r);
            unit = u;
            sdk->log.push_back("video.load");
        }
        bool IsLoaded() const override { return loaded; }
        void Show() override {
            // Showing uses the video up, so the manager sees none loaded until a test sets the
            // flag again.
            loaded = false;
            sdk->log.push_back("video.show");
        }
    } video;

    FakeSdk() { video.sdk = this; }

    std::shared_ptr<AdBannerView> CreateBannerView(const std::string& unit, AdSize size,
                                                   AdPosition pos) override {
        // The size alone decides which kind is logged and which list the view joins.
        const bool banner = size == AdSize::SmartBanner;
        log.push_back(std::string(banner ? "banner" : "rectangle") + ".create " + unit +
                      (pos == AdPosition::Top ? " top" : " center"));
        // The fake keeps a share of each view, so a test can still look at one after the manager
        // has let go of it.
        auto v = std::make_shared<View>(this, banner ? "banner" : "rectangle");
        (banner ? banners : rectangles).push_back(v);
        return v;
    }
    std::shared_ptr<AdInterstitial> CreateInterstitial(const std::string& unit) override {
        log.push_back("interstitial.create " + unit);
        auto i = std::make_shared<Interstitial>(this);
        interstitials.push_back(i);
        return i;
    }
    AdRewardedVideo& RewardBasedVideo() override { return video; }

    std::vector<std::shared_ptr<View>> banners, rectangles;
    std::vector<std::shared_ptr<Interstitial>> interstitials;
};

class AdsManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The service must be registered and the unit names filled in before the first frame runs,
        // since that frame is when the manager makes its requests.
        engine.setService<AdsSdk>(&sdk);
        SceneObject& promo = engine.createObject("PromoManager");
        ads = &promo.add<AdsManager>();
        ads->Android_Banner = "unit-banner";
        ads->Android_Rectangle = "unit-rect";
        ads->Android_Interstitial = "unit-inter";
        ads->Android_RewardVideo = "unit-video";
        // Both callbacks only count, so a test can tell a second call from a single one.
        ads->rewardClose = [this] { ++rewardCloses; };
        ads->gameOver = [this] { ++gameOvers; };
        engine.runFrame();  // set-up
    }

    Engine engine{EngineConfig{}, nullptr};
    FakeSdk sdk;
    AdsManager* ads = nullptr;
    int rewardCloses = 0, gameOvers = 0;
};

TEST_F(AdsManagerTest, SetUpRequestsBannerRectangleAndVideoInOrderWithTheSimulatorTestDevice) {
    // Each view is hidden right after its load is requested, so neither appears until it is asked
    // for. No interstitial is requested at set-up.
    const std::vector<std::string> expected = {"banner.create unit-banner top",
                                               "banner.load",
                                               "banner.hide",
                                               "rectangle.create unit-rect center",
                                               "rectangle.load",
                                               "rectangle.hide",
                                               "video.load"};
    EXPECT_EQ(sdk.log, expected);
    EXPECT_EQ(sdk.video.unit, "unit-video");
    EXPECT_EQ(sdk.video.OnAdClosed.subscribers(), 1u);
    // The loads of the banner, the rectangle and the video each left their request here, and each
    // must name the test device.
    for (const AdRequest& r : sdk.requests) EXPECT_EQ(r.testDevices, std::vector<std::string>{"SIMULATOR"});
}

TEST_F(AdsManagerTest, ShowWithNoVideoLoadedCallsGameOverOnceAndStartsANewLoad) {
    // Drops the set-up lines, so the log holds only what the show causes.
    sdk.log.clear();
    ads->ShowRewardVideo();
    EXPECT_EQ(gameOvers, 1);
    EXPECT_EQ(rewardCloses, 0);
    EXPECT_EQ(sdk.log, std::vector<std::string>{"video.load"});
    // The failure flag outlasts the call; only a rewarded close clears it, as a later test shows.
    EXPECT_TRUE(ads->AdsFailed());
}

TEST_F(AdsManagerTest, VideoClosedWithoutTheRewardEndsTheGameAndPreloadsTheNext) {
    sdk.video.loaded = true;
    EXPECT_TRUE(ads->GetRewardBasedVideoState());
    ads->ShowRewardVideo();
    // False because the fake's Show took the loaded flag away, not because the video was closed.
    EXPECT_FALSE(ads->GetRewardBasedVideoState());
    sdk.log.clear();
    // Closed with no OnAdRewarded before it, which counts as giving up the reward: gameOver runs,
    // not rewardClose.
    sdk.video.OnAdClosed.raise();
    EXPECT_EQ(gameOvers, 1);
    EXPECT_EQ(rewardCloses, 0);
    EXPECT_EQ(sdk.log, std::vector<std::string>{"video.load"});
}

TEST_F(AdsManagerTest, VideoClosedAfterTheRewardContinuesOnceAndClearsBothFlags) {
    ads->ShowRewardVideo();  // fails first: adsFailed stays set until a rewarded close
    ASSERT_TRUE(ads->AdsFailed());
    sdk.video.loaded = true;
    ads->ShowRewardVideo();
    // The reward event only sets a flag. The close that follows reads it to choose between going
    // on and ending the game, so the order of these two events matters.
    sdk.video.OnAdRewarded.raise(AdReward{});
    EXPECT_TRUE(ads->GetReward());
    sdk.video.OnAdClosed.raise();
    EXPECT_EQ(rewardCloses, 1);
    EXPECT_EQ(gameOvers, 1) << "only the earlier failed attempt";
    EXPECT_FALSE(ads->GetReward());
    EXPECT_FALSE(ads->AdsFailed());
}

TEST_F(AdsManagerTest, UnsetCallbacksAreSkipped) {
    ads->rewardClose = nullptr;
    ads->gameOver = nullptr;
    // No video is loaded, so this takes the path that would call gameOver; the rewarded close
    // below takes the one that would call rewardClose.
    ads->ShowRewardVideo();
    sdk.video.OnAdRewarded.raise(AdReward{});
    sdk.video.OnAdClosed.raise();
    ads->DisplayInterstitial(nullptr);
    EXPECT_FALSE(ads->GetReward()) << "the rewarded close still clears the flags without callbacks";
    EXPECT_FALSE(ads->AdsFailed());
}

TEST_F(AdsManagerTest, DisplayInterstitialCallsBackAtOnceShownOrNot) {
    int calls = 0;
    // The callback runs before the call returns, whatever state the interstitial is in, so the
    // counter can be checked straight away.
    ads->displayInterstitial([&] { ++calls; });
    EXPECT_EQ(calls, 1) << "no interstitial at all";
    ads->RequestInterstitial();
    ads->displayInterstitial([&] { ++calls; });
    EXPECT_EQ(calls, 2) << "not loaded yet";
    sdk.interstitials.back()->loaded = true;
    sdk.log.clear();
    // The static form needs no object from the caller and reaches the manager of this test: the
    // log shows its interstitial opening.
    AdsManager::DisplayInterstitial([&] { ++calls; });
    EXPECT_EQ(calls, 3) << "shown, and the callback does not wait for its close";
    EXPECT_EQ(sdk.log, std::vector<std::string>{"interstitial.show"});
}

TEST_F(AdsManagerTest, ClosedInterstitialIsDestroyedAndReplaced) {
    ads->RequestInterstitial();
    ASSERT_EQ(sdk.interstitials.size(), 1u);
    sdk.log.clear();
    // The handler destroys this interstitial and asks for another while its event is still being
    // raised. The fake's list also owns the object, so it stays alive meanwhile.
    sdk.interstitials[0]->OnAdClosed.raise();
    const std::vector<std::string> expected = {"interstitial.destroy", "interstitial.create unit-inter",
                                               "interstitial.load"};
    EXPECT_EQ(sdk.log, expected);
    EXPECT_EQ(ads->interstitial, sdk.interstitials.back());
}

TEST_F(AdsManagerTest, RegistHandlerTwiceSubscribesOnce) {
    // Set-up has already subscribed once, so these are repeats, and each event must still have a
    // single subscriber. A second one would run the close handling twice for one video.
    ads->RegistHandler();
    ads->RegistHandler();
    EXPECT_EQ(sdk.video.OnAdLoaded.subscribers(), 1u);
    EXPECT_EQ(sdk.video.OnAdFailedToLoad.subscribers(), 1u);
    EXPECT_EQ(sdk.video.OnAdRewarded.subscribers(), 1u);
    EXPECT_EQ(sdk.video.OnAdClosed.subscribers(), 1u);
}

TEST_F(AdsManagerTest, RequestBannerAgainReplacesTheViewAndTheNewOneStartsHidden) {
    ads->showBannerView();
    // A copy of the shared pointer, so the old view can be checked after it has been replaced.
    auto old = sdk.banners.back();
    EXPECT_TRUE(old->visible);
    ads->RequestBanner();
    EXPECT_TRUE(old->destroyed);
    ASSERT_EQ(sdk.banners.size(), 2u);
    EXPECT_EQ(ads->bannerView, sdk.banners.back());
    // The old view was on screen, but that does not carry over: the new one has to be shown again.
    EXPECT_FALSE(sdk.banners.back()->visible);
}

TEST_F(AdsManagerTest, ShowAndHideTheViews) {
    ads->showRectangleView();
    EXPECT_TRUE(sdk.rectangles.back()->visible);
    ads->showBannerView();
    // One call hides both views, whichever of them were shown.
    ads->hideBannerAndRectangle();
    EXPECT_FALSE(sdk.banners.back()->visible);
    EXPECT_FALSE(sdk.rectangles.back()->visible);
}

TEST_F(AdsManagerTest, FailedVideoLoadWritesOneLogLine) {
    ::testing::internal::CaptureStderr();
    // The message alone reaches the log line; the error's code 3 does not appear in it.
    sdk.video.OnAdFailedToLoad.raise(AdError{3, "No fill"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "HandleRewardBasedVideoFailedToLoad event received with message: No fill\n");
    EXPECT_FALSE(ads->GetRewardBasedVideoState());
}

TEST(AdsManagerWithoutSdk, ViewsAreNoneAndAShowEndsTheGame) {
    // No AdsSdk service is set on this engine, so the first frame creates no views.
    Engine engine{EngineConfig{}, nullptr};
    auto& ads = engine.createObject("PromoManager").add<AdsManager>();
    int gameOvers = 0;
    ads.gameOver = [&] { ++gameOvers; };
    engine.runFrame();
    EXPECT_EQ(ads.bannerView, nullptr);
    // Showing and hiding have to cope with views that are null.
    ads.showBannerView();
    ads.hideBannerAndRectangle();
    EXPECT_FALSE(ads.GetRewardBasedVideoState());
    // With no SDK there is no video to show, so the call ends in gameOver, just as it does when
    // none is loaded.
    ads.ShowRewardVideo();
    EXPECT_EQ(gameOvers, 1);
}

}  // namespace
}  // namespace tamago
