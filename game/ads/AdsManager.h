// The app's one access point to the advertising SDK: a banner at the top, a medium rectangle in the
// centre, an interstitial and the rewarded video, whose outcome reaches the round through two
// callbacks. Lives on "ManagerObject/PromoManager" and serves the whole run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/SingletonComponent.h"
#include "platform/ads/AdsSdk.h"

namespace tamago {

class AdsManager : public SingletonComponent<AdsManager> {
  public:
    using CallBack = std::function<void()>;
    using RewardCloseCallback = std::function<void()>;
    using GameOverCallback = std::function<void()>;

    static constexpr bool _isQabT = false;

    // Ad-unit identifiers; empty ones are filled from the build settings at set-up.
    std::string Android_Banner, Android_Rectangle, Android_Interstitial, Android_RewardVideo;
    std::string ios_Banner, ios_Rectangle, ios_Interstitial, ios_RewardVideo;
    float counter = 0;
    CallBack rewardHandler;
    std::shared_ptr<AdBannerView> bannerView;
    std::shared_ptr<AdBannerView> rectangleView;
    std::shared_ptr<AdInterstitial> interstitial;
    AdRewardedVideo* rewardBasedVideo = nullptr;
    AdRequest request;
    RewardCloseCallback rewardClose;
    GameOverCallback gameOver;
    bool showFlag = false;

    AdsManager() = default;
    // A copy takes the scene settings, not the views or the subscriptions.
    AdsManager(const AdsManager& other);

    void start() override;

    void RequestBanner();
    void RequestRectangle();
    void RegistHandler();
    void RequestRewardBasedVideo();
    void showBannerView();
    void hideBannerView();
    void showRectangleView();
    void hideRectangleView();
    void hideBannerAndRectangle();
    void RequestInterstitial();
    static void DisplayInterstitial(CallBack cb);
    void displayInterstitial(CallBack cb);
    void ShowRewardVideo();
    void CheckPlayVideoAds();
    void CheckAnotherVideo();
    bool GetRewardBasedVideoState() const;
    void ResetFailedFlag() { adsFailed = false; }

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const AdError& args);
    void HandleRewardBasedVideoRewarded(const AdReward& args);
    void HandleRewardBasedVideoClosed();

    bool AdsFailed() const { return adsFailed; }
    bool GetReward() const { return getReward; }
    const std::string& VideoAdsAndroidId() const { return videoAdsAndroidId; }

    // Scene operations without a result (buttons and animation events).
    void ShowBanner() { showBannerView(); }
    void HideBanner() { hideBannerView(); }
    void ShowRectangle() { showRectangleView(); }
    void HideRectangle() { hideRectangleView(); }

  private:
    AdsSdk* sdk() const;
    // A new request that names only the SDK's simulator test device.
    static AdRequest newRequest();
    // Destroys `view` and puts in its place a new hidden view of `unitId`, asked to load; none without an
    // SDK.
    void requestBannerView(std::shared_ptr<AdBannerView>& view, const std::string& unitId, AdSize size,
                           AdPosition position);
    void readSettings();

    std::string videoAdsIosId, videoAdsAndroidId;  // the secondary network's game identifiers
    bool rewardBasedEventHandlersSet = false;
    bool adsFailed = false;
    bool getReward = false;
    CallBack callback;
};

// The empty component of a second video-ads network on the manager object; it has no behaviour.
class SecondVideoAdsPlaceholder : public Component {};

}  // namespace tamago
