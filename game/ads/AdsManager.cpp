// Requests, shows and hides the ads and runs the rewarded-video flow over the installed SDK.
#include "game/ads/AdsManager.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace tamago {

// Drives the ads through the engine's AdsSdk service, and without that service the requests and
// show calls do nothing. On start the unit ids are filled from the settings, then the banner, the
// rectangle and the rewarded video are requested. The two views are created hidden and the show
// and hide calls toggle them. The rewarded video reports back through events, and its close event
// picks between the rewardClose and gameOver callbacks. Copying carries over the unit ids and
// showFlag, leaving views, video and subscriptions to the copy's own start.
AdsManager::AdsManager(const AdsManager& o)
    : SingletonComponent<AdsManager>(o),
      Android_Banner(o.Android_Banner),
      Android_Rectangle(o.Android_Rectangle),
      Android_Interstitial(o.Android_Interstitial),
      Android_RewardVideo(o.Android_RewardVideo),
      ios_Banner(o.ios_Banner),
      ios_Rectangle(o.ios_Rectangle),
      ios_Interstitial(o.ios_Interstitial),
      ios_RewardVideo(o.ios_RewardVideo),
      showFlag(o.showFlag) {}

AdsSdk* AdsManager::sdk() const {
    return engine().service<AdsSdk>();
}

AdRequest AdsManager::newRequest() {
    return AdRequest{{"SIMULATOR"}};
}

// Fills only ids that are still empty, so a value set beforehand wins over the settings file. Both
// platforms' fields read the same keys. A missing file, bad JSON or a value that is not a string
// leaves the fields as they are.
void AdsManager::readSettings() {
    auto text = engine().resources().readText("settings/build.json");
    if (!text) return;
    // The false argument turns off exceptions: bad JSON gives a discarded value, which fails the
    // is_object test below.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("ads") || !doc["ads"].is_object()) return;
    const auto& ads = doc["ads"];
    auto fill = [&](std::string& field, const char* key) {
        if (field.empty() && ads.contains(key) && ads[key].is_string()) field = ads[key].get<std::string>();
    };
    fill(Android_Banner, "bannerUnitId");
    fill(Android_Rectangle, "rectangleUnitId");
    fill(Android_Interstitial, "interstitialUnitId");
    fill(Android_RewardVideo, "rewardedUnitId");
    fill(ios_Banner, "bannerUnitId");
    fill(ios_Rectangle, "rectangleUnitId");
    fill(ios_Interstitial, "interstitialUnitId");
    fill(ios_RewardVideo, "rewardedUnitId");
    fill(videoAdsAndroidId, "secondaryAppId");
    fill(videoAdsIosId, "secondaryAppId");
}

void AdsManager::start() {
    // Must come first, since the requests below pass these ids to the SDK.
    readSettings();
    bannerView = nullptr;
    rectangleView = nullptr;
    interstitial = nullptr;
    rewardBasedVideo = sdk() ? &sdk()->RewardBasedVideo() : nullptr;
    RequestBanner();
    RequestRectangle();
    // Needs rewardBasedVideo to be set already, and runs before the first load so that load's
    // events find their handlers.
    RegistHandler();
    RequestRewardBasedVideo();
}

void AdsManager::requestBannerView(std::shared_ptr<AdBannerView>& view, const std::string& unitId,
                                   AdSize size, AdPosition position) {
    // The old view is destroyed before its replacement is created, so repeated requests leave one
    // view per slot.
    if (view) view->Destroy();
    view = nullptr;
    if (!sdk()) return;
    view = sdk()->CreateBannerView(unitId, size, position);
    if (!view) return;
    view->LoadAd(newRequest());
    // A requested view stays hidden until its show method is called.
    view->Hide();
}

void AdsManager::RequestBanner() {
    requestBannerView(bannerView, Android_Banner, AdSize::SmartBanner, AdPosition::Top);
}

void AdsManager::RequestRectangle() {
    requestBannerView(rectangleView, Android_Rectangle, AdSize::MediumRectangle, AdPosition::Center);
}

void AdsManager::RegistHandler() {
    // Subscribing twice would run each handler twice: after a rewarded close the first run would
    // clear getReward, and the second would then call gameOver.
    if (rewardBasedEventHandlersSet || !rewardBasedVideo) return;
    rewardBasedEventHandlersSet = true;
    // The video belongs to the SDK and outlives this component; the handlers check that it still lives.
    Ref<Component> self(this);
    auto alive = [self] { return static_cast<AdsManager*>(self.get()); };
    rewardBasedVideo->OnAdLoaded.subscribe([alive] {
        if (auto* m = alive()) m->HandleRewardBasedVideoLoaded();
    });
    rewardBasedVideo->OnAdFailedToLoad.subscribe([alive](const AdError& e) {
        if (auto* m = alive()) m->HandleRewardBasedVideoFailedToLoad(e);
    });
    rewardBasedVideo->OnAdRewarded.subscribe([alive](const AdReward& r) {
        if (auto* m = alive()) m->HandleRewardBasedVideoRewarded(r);
    });
    rewardBasedVideo->OnAdClosed.subscribe([alive] {
        if (auto* m = alive()) m->HandleRewardBasedVideoClosed();
    });
}

void AdsManager::RequestRewardBasedVideo() {
    if (rewardBasedVideo) rewardBasedVideo->LoadAd(newRequest(), Android_RewardVideo);
}

void AdsManager::showBannerView() {
    if (bannerView) bannerView->Show();
}
void AdsManager::hideBannerView() {
    if (bannerView) bannerView->Hide();
}
void AdsManager::showRectangleView() {
    if (rectangleView) rectangleView->Show();
}
void AdsManager::hideRectangleView() {
    if (rectangleView) rectangleView->Hide();
}
void AdsManager::hideBannerAndRectangle() {
    hideBannerView();
    hideRectangleView();
}

void AdsManager::RequestInterstitial() {
    if (interstitial) interstitial->Destroy();
    interstitial = nullptr;
    if (!sdk()) return;
    interstitial = sdk()->CreateInterstitial(Android_Interstitial);
    if (!interstitial) return;
    Ref<Component> self(this);
    AdInterstitial* shown = interstitial.get();
    interstitial->OnAdClosed.subscribe([self, shown] {
        auto* m = static_cast<AdsManager*>(self.get());
        // A close event from an interstitial that has since been replaced is ignored. The raw
        // pointer is only compared, never dereferenced.
        if (!m || m->interstitial.get() != shown) return;
        m->interstitial->Destroy();
        m->interstitial = nullptr;
        // Each close requests the next interstitial; start does not request the first.
        m->RequestInterstitial();
    });
    request = newRequest();
    interstitial->LoadAd(request);
}

void AdsManager::DisplayInterstitial(CallBack cb) {
    // Without an instance the callback is dropped and does not run.
    if (AdsManager* m = Instance()) m->displayInterstitial(std::move(cb));
}

void AdsManager::displayInterstitial(CallBack cb) {
    callback = std::move(cb);
    if (interstitial && interstitial->IsLoaded()) interstitial->Show();
    // Runs whether or not an interstitial was ready, straight after Show returns rather than on
    // the close event.
    if (callback) callback();
}

void AdsManager::ShowRewardVideo() {
    CheckPlayVideoAds();
}

void AdsManager::CheckPlayVideoAds() {
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
        return;
    }
    RequestRewardBasedVideo();
    // Set before CheckAnotherVideo, which would otherwise call back into this method and loop
    // while no video is loaded.
    adsFailed = true;
    CheckAnotherVideo();
}

void AdsManager::CheckAnotherVideo() {
    // adsFailed is always set on the way here, so this never goes round again.
    if (adsFailed) {
        if (gameOver) gameOver();
    } else {
        CheckPlayVideoAds();
    }
}

bool AdsManager::GetRewardBasedVideoState() const {
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

void AdsManager::HandleRewardBasedVideoLoaded() {}

void AdsManager::HandleRewardBasedVideoFailedToLoad(const AdError& args) {
    std::fprintf(stderr, "HandleRewardBasedVideoFailedToLoad event received with message: %s\n",
                 args.message.c_str());
}

void AdsManager::HandleRewardBasedVideoRewarded(const AdReward&) {
    getReward = true;
}

// Relies on the reward event arriving before the close. Rewarded then closed runs rewardClose and
// resets both flags; closed alone leaves getReward false and runs gameOver. The next video is
// requested either way.
void AdsManager::HandleRewardBasedVideoClosed() {
    RequestRewardBasedVideo();
    if (!getReward) {
        if (gameOver) gameOver();
    } else {
        if (rewardClose) rewardClose();
        adsFailed = false;
        getReward = false;
    }
}

}  // namespace tamago
