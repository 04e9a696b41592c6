// The simulated test network's own rules: timed loads with fill, no fill and failure, single-use
// full-screen ads, the rewarded video's countdown, early closing, muting and the pause notifications.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioMixer.h"
#include "platform/ads/SimulatedAdsNetwork.h"
#include "tests/common/TempDir.h"

namespace tamago {
namespace {

// Drives the simulated ad network through an engine with no platform, one frame at a time, and
// compares what it reports with expected lists. make() builds a network on the shared engine and
// wires the rewarded video's events into events and the app notifications into appEvents; frames()
// then moves time on. The posted app events are only recorded, so a test that needs the network to
// hear of a pause calls onAppPause itself. The engine outlives the networks, which lets one test
// build several in turn.
class SimulatedAdsNetworkTest : public ::testing::Test {
  protected:
    // The tests fill config in the order fill, load delay and video length, both times in seconds.
    // The event lists are not cleared here, so a test that calls this again has to clear them
    // itself.
    void make(SimulatedAdsConfig config) {
        network = std::make_unique<SimulatedAdsNetwork>(engine, config);
        network->postAppEvent = [this](AppEvent e) { appEvents.push_back(e); };
        AdRewardedVideo& v = network->RewardBasedVideo();
        v.OnAdLoaded.subscribe([this] { events.push_back("loaded"); });
        // The code goes into the entry so that no fill ("failed 3") and failure ("failed 2") can
        // be told apart.
        v.OnAdFailedToLoad.subscribe(
            [this](const AdError& e) { events.push_back("failed " + std::to_string(e.code)); });
        v.OnAdRewarded.subscribe([this](const AdReward&) { events.push_back("rewarded"); });
        v.OnAdClosed.subscribe([this] { events.push_back("closed"); });
    }
    // A frame is a sixtieth of a second: 60 of them bring a countdown from 5 to 4.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame();
    }
    AdRewardedVideo& video() { return network->RewardBasedVideo(); }

    // Declared before the network, so it is destroyed after it; the network is built on this
    // engine.
    Engine engine{EngineConfig{}, nullptr};
    std::unique_ptr<SimulatedAdsNetwork> network;
    std::vector<std::string> events;
    std::vector<AppEvent> appEvents;
};

TEST_F(SimulatedAdsNetworkTest, LoadsCompleteAfterTheDelayWithTheConfiguredOutcome) {
    const struct {
        SimulatedAdsConfig::Fill fill;
        std::string event;
        bool loaded;
    } cases[] = {
        {SimulatedAdsConfig::Fill::Fill, "loaded", true},
        {SimulatedAdsConfig::Fill::NoFill, "failed 3", false},
        {SimulatedAdsConfig::Fill::Fail, "failed 2", false},
    };
    for (const auto& c : cases) {
        events.clear();
        // Frees the old network first. The assignment in make() builds the new one before it drops
        // the old, so two would otherwise share the engine for a moment.
        network.reset();
        make({c.fill, 0.5, 5});
        video().LoadAd({}, "unit");
        // Half a second is 30 frames: 29 end at 0.483 s, and the two after them reach 31, one
        // frame past the mark to absorb rounding.
        frames(29);
        EXPECT_TRUE(events.empty()) << c.event << ": nothing before half a second";
        frames(2);
        EXPECT_EQ(events, std::vector<std::string>{c.event});
        EXPECT_EQ(video().IsLoaded(), c.loaded) << c.event;
    }
}

TEST_F(SimulatedAdsNetworkTest, EventsArriveBetweenFramesNeverInsideTheCall) {
    make({SimulatedAdsConfig::Fill::Fill, 0, 5});
    video().LoadAd({}, "unit");
    // Even with a delay of zero the outcome waits for a frame, so a caller's own code after LoadAd
    // runs before its handlers.
    EXPECT_TRUE(events.empty());
    frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
}

TEST_F(SimulatedAdsNetworkTest, RewardComesWhenTheCountdownEndsAndTheCloseAfterIt) {
    AudioMixer mixer;
    // The network is handed no mixer; it can reach this one only as a service of the engine.
    engine.setService<AudioMixer>(&mixer);
    make({SimulatedAdsConfig::Fill::Fill, 0, 2});
    video().LoadAd({}, "unit");
    frames(1);
    video().Show();
    EXPECT_TRUE(network->fullScreenShowing());
    EXPECT_FALSE(video().IsLoaded()) << "single use";
    // The pause is posted inside Show() itself: no frame has run since the call.
    EXPECT_EQ(appEvents, std::vector<AppEvent>{AppEvent::Pause});
    EXPECT_FLOAT_EQ(mixer.groupGain("BGM"), 0) << "the game is muted while the video shows";
    // Two seconds are 120 frames, so 119 leave the countdown one frame short and the next one
    // earns the reward.
    frames(119);
    EXPECT_EQ(events, std::vector<std::string>{"loaded"}) << "no reward before two seconds";
    frames(1);
    EXPECT_EQ(events.back(), "rewarded");
    // Earning the reward does not close the video in the same frame; the close is a step of its
    // own, and its event is read after one more frame.
    network->closeFullScreen();
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "rewarded", "closed"}));
    EXPECT_EQ(appEvents, (std::vector<AppEvent>{AppEvent::Pause, AppEvent::Resume}));
    EXPECT_FLOAT_EQ(mixer.groupGain("BGM"), 1) << "sound comes back";
    EXPECT_FALSE(network->fullScreenShowing());
}

TEST_F(SimulatedAdsNetworkTest, ClosingEarlyEarnsNothing) {
    make({SimulatedAdsConfig::Fill::Fill, 0, 5});
    video().LoadAd({}, "unit");
    frames(1);
    video().Show();
    frames(60);
    EXPECT_NEAR(network->videoRemaining(), 4, 1e-3);
    network->closeFullScreen();
    // The 4 seconds left would take 240 frames, so a countdown still running after the close would
    // show up as a reward here.
    frames(400);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "closed"}));
}

TEST_F(SimulatedAdsNetworkTest, TheVideoAndItsCountdownStandStillWhileTheAppIsAway) {
    make({SimulatedAdsConfig::Fill::Fill, 0, 5});
    video().LoadAd({}, "unit");
    frames(1);
    video().Show();
    // The pause the network sends itself as the video starts reaches it as the app delivers it.
    ASSERT_EQ(appEvents, std::vector<AppEvent>{AppEvent::Pause});
    network->onAppPause(engine, true);
    frames(60);
    EXPECT_NEAR(network->videoRemaining(), 4, 1e-3) << "its own pause does not stop the video";
    // A second pause with no resume between them: the first was the network's own, so this one
    // means the app really left.
    network->onAppPause(engine, true);  // the app goes to the background
    // Ten seconds, well beyond the 4 that remain, so a countdown that kept running would have
    // ended.
    frames(600);
    EXPECT_NEAR(network->videoRemaining(), 4, 1e-3) << "away: the countdown stands";
    EXPECT_EQ(events, std::vector<std::string>{"loaded"}) << "no reward while away";
    network->onAppPause(engine, false);
    // The remaining 4 seconds are 240 frames: 239 bring nothing and the last one the reward.
    frames(239);
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    frames(1);
    EXPECT_EQ(events.back(), "rewarded") << "the countdown goes on from where it stood";
}

// Ending the program with a full-screen ad up frees all the network held (its close callbacks once
// held the shared state they live in).
TEST_F(SimulatedAdsNetworkTest, EndingWithAFullScreenAdShownFreesItsState) {
    for (const char* shown : {"rewarded", "interstitial"}) {
        make({SimulatedAdsConfig::Fill::Fill, 0, 5});
        std::shared_ptr<AdInterstitial> ad = network->CreateInterstitial("unit");
        ad->LoadAd({});
        video().LoadAd({}, "unit");
        frames(1);
        if (std::string(shown) == "rewarded")
            video().Show();
        else
            ad->Show();
        frames(2);
        ASSERT_TRUE(network->fullScreenShowing()) << shown;
        // A weak pointer does not keep the state alive, so it expires only when the last real
        // owner has let go.
        const std::weak_ptr<const void> state = network->sharedState();
        // The test's own handle goes first, so that it cannot be what keeps the state alive.
        ad.reset();
        network.reset();
        EXPECT_TRUE(state.expired()) << shown << " on screen";
    }
}

TEST_F(SimulatedAdsNetworkTest, ShowingAVideoThatIsNotLoadedOrAlreadyShownFailsAtOnce) {
    make({SimulatedAdsConfig::Fill::Fill, 0, 1});
    video().Show();
    EXPECT_FALSE(network->fullScreenShowing()) << "nothing loaded";
    video().LoadAd({}, "unit");
    frames(1);
    video().Show();
    network->closeFullScreen();
    // No frame has run since the close, so the ad must already count as used before its closed
    // event is delivered.
    video().Show();
    EXPECT_FALSE(network->fullScreenShowing()) << "already shown";
    frames(1);
    // Three calls to Show() give a single close: the two refused ones report nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "closed"}));
}

TEST_F(SimulatedAdsNetworkTest, InterstitialIsSingleUseAndReportsItsClose) {
    make({SimulatedAdsConfig::Fill::Fill, 0, 1});
    auto ad = network->CreateInterstitial("unit");
    int closed = 0;
    ad->OnAdClosed.subscribe([&] { ++closed; });
    ad->LoadAd({});
    frames(1);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    EXPECT_TRUE(network->fullScreenShowing());
    EXPECT_FALSE(ad->IsLoaded());
    network->closeFullScreen();
    ad->Show();
    EXPECT_FALSE(network->fullScreenShowing());
    frames(1);
    EXPECT_EQ(closed, 1);
}

TEST_F(SimulatedAdsNetworkTest, BannerAndRectangleAppearOnceLoadedAndShownAtTheirPlaces) {
    make({SimulatedAdsConfig::Fill::Fill, 0.1, 1});
    auto banner = network->CreateBannerView("b", AdSize::SmartBanner, AdPosition::Top);
    auto rect = network->CreateBannerView("r", AdSize::MediumRectangle, AdPosition::Center);
    banner->LoadAd({});
    rect->LoadAd({});
    // Show() before the load is done is remembered: the views appear later without a second call.
    banner->Show();
    rect->Show();
    EXPECT_TRUE(network->shownViews().empty()) << "not loaded yet";
    // A tenth of a second is 6 frames; the seventh is slack for rounding.
    frames(7);
    auto shown = network->shownViews();
    ASSERT_EQ(shown.size(), 2u);
    // 640 × 1136 without a platform: 1.775 pixels per phone pixel.
    const float d = 1136.0f / 640.0f;
    EXPECT_EQ(shown[0].kind, "banner");
    // 320 × 1.775 is 568 pixels wide and 50 × 1.775 is 88.75 high; the rectangle's centre, 320 and
    // 568, is half the screen each way.
    EXPECT_NEAR(shown[0].rect.w, 320 * d, 0.01);
    EXPECT_NEAR(shown[0].rect.h, 50 * d, 0.01);
    EXPECT_NEAR(shown[0].rect.y, 0, 0.01);
    EXPECT_NEAR(shown[1].rect.x + shown[1].rect.w / 2, 320, 0.01);
    EXPECT_NEAR(shown[1].rect.y + shown[1].rect.h / 2, 568, 0.01);
    rect->Hide();
    banner->Destroy();
    // A destroyed view stays gone, even when it is shown again.
    banner->Show();
    EXPECT_TRUE(network->shownViews().empty());
}

TEST_F(SimulatedAdsNetworkTest, EveryEventIsTraced) {
    test::TempDir dir;
    ASSERT_TRUE(engine.trace().open(dir.str("t.jsonl")));
    make({SimulatedAdsConfig::Fill::NoFill, 0, 1});
    auto banner = network->CreateBannerView("b", AdSize::SmartBanner, AdPosition::Top);
    banner->LoadAd({});
    banner->Show();
    banner->Hide();
    frames(1);
    video().LoadAd({}, "unit");
    frames(1);
    network.reset();
    std::ifstream in(dir.str("t.jsonl"));
    std::vector<std::string> entries;
    std::string line;
    while (std::getline(in, line)) {
        // Each line of the trace is a JSON object of its own, and those without ad events lack the
        // "ads" key. Entries are cut at their first space, which keeps "banner:load" and drops the
        // details after it.
        auto j = nlohmann::json::parse(line);
        if (j.contains("ads"))
            for (auto& e : j["ads"])
                entries.push_back(e.get<std::string>().substr(0, e.get<std::string>().find(' ')));
    }
    // The order counts too: the banner's failure stands ahead of its show and hide, although the
    // first frame runs after those calls.
    const std::vector<std::string> expected = {"banner:load", "banner:fail",   "banner:show",
                                               "banner:hide", "rewarded:load", "rewarded:fail"};
    EXPECT_EQ(entries, expected);
}

}  // namespace
}  // namespace tamago
