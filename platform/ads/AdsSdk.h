// The advertising SDK as the game sees it: banner and medium-rectangle views, interstitials and the
// one app-wide rewarded video. Implementations deliver every event on the main thread, between the
// game's frame steps, never from inside the call that caused it. The desktop build uses the offline
// simulated test network (SimulatedAdsNetwork.h); a phone build wraps the real SDK behind the same calls.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tamago {

// A list of subscribers; subscribing twice calls twice, as SDK events do.
template <class... Args>
class AdEvent {
  public:
    void subscribe(std::function<void(Args...)> fn) { subscribers_.push_back(std::move(fn)); }
    void raise(Args... args) const {
        const auto copy = subscribers_;  // a handler may subscribe more
        for (const auto& fn : copy)
            if (fn) fn(args...);
    }
    size_t subscribers() const { return subscribers_.size(); }

  private:
    std::vector<std::function<void(Args...)>> subscribers_;
};

struct AdRequest {
    // Devices that get test ads ("SIMULATOR" names the SDK's simulator).
    std::vector<std::string> testDevices;
};

struct AdError {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string type = "coins";
    double amount = 1;
};

enum class AdSize { SmartBanner, MediumRectangle };  // full-width banner; 300 × 250
enum class AdPosition { Top, Center };

class AdBannerView {
  public:
    virtual ~AdBannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes the view off the screen for good; it does nothing afterwards.
    virtual void Destroy() = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsLoaded() const = 0;
};

class AdInterstitial {
  public:
    virtual ~AdInterstitial() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    AdEvent<> OnAdClosed;
};

class AdRewardedVideo {
  public:
    virtual ~AdRewardedVideo() = default;
    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    AdEvent<> OnAdLoaded;
    AdEvent<const AdError&> OnAdFailedToLoad;
    AdEvent<const AdReward&> OnAdRewarded;
    AdEvent<> OnAdClosed;
};

// The SDK itself, installed as an engine service by the app.
class AdsSdk {
  public:
    virtual ~AdsSdk() = default;
    virtual std::shared_ptr<AdBannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                           AdPosition position) = 0;
    virtual std::shared_ptr<AdInterstitial> CreateInterstitial(const std::string& adUnitId) = 0;
    // One per app, owned by the SDK.
    virtual AdRewardedVideo& RewardBasedVideo() = 0;
};

}  // namespace tamago
