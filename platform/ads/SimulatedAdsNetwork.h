// The offline simulated test network: the desktop build's advertising SDK. Every ad is a clearly
// labelled test ad drawn over the game (banner 320 × 50 at the top, rectangle 300 × 250 centred, both
// in phone density-independent pixels); loads complete after a configurable delay with a configurable
// outcome; each full-screen ad is single use; the rewarded video is a full-screen overlay with a
// countdown and a close button. While a full-screen ad shows, the game's sound is muted, the game gets
// no pointer input and the app hears the pause and resume notifications a phone would send. Events
// reach the game between frames, at the start of the frame's update phase. Every ad event is traced as
// an "ads" entry ("banner:load", "rewarded:reward", ...).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/gui/Gui.h"
#include "platform/ads/AdsSdk.h"

namespace tamago {

struct SimulatedAdsConfig {
    enum class Fill { Fill, NoFill, Fail };
    Fill fill = Fill::Fill;
    double loadDelay = 1.0;     // seconds on the engine's real-time clock (simulated in headless runs)
    double videoSeconds = 5.0;  // countdown of the rewarded video
};

class SimulatedAdsNetwork : public AdsSdk, public EngineSystem, public DrawPass {
  public:
    // Installs itself into the engine (service AdsSdk, a system, the overlay pass) until destroyed.
    SimulatedAdsNetwork(Engine& engine, SimulatedAdsConfig config);
    ~SimulatedAdsNetwork() override;
    SimulatedAdsNetwork(const SimulatedAdsNetwork&) = delete;
    SimulatedAdsNetwork& operator=(const SimulatedAdsNetwork&) = delete;

    // How the app's pause and resume notifications are sent (the app queues them for the next frame).
    std::function<void(AppEvent)> postAppEvent;

    // --- AdsSdk
    std::shared_ptr<AdBannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) override;
    std::shared_ptr<AdInterstitial> CreateInterstitial(const std::string& adUnitId) override;
    AdRewardedVideo& RewardBasedVideo() override;

    // --- what is on the screen (window pixels, origin top-left)
    struct ShownView {
        std::string kind;  // "banner" or "rectangle"
        RectF rect;
    };
    std::vector<ShownView> shownViews() const;
    bool fullScreenShowing() const;
    double videoRemaining() const;
    RectF closeButtonRect() const;
    // Closes the full-screen ad as its close button does.
    void closeFullScreen();
    // The state shared with the ad objects; once the network and its ads are gone it must be too.
    std::weak_ptr<const void> sharedState() const { return state_; }

    // --- EngineSystem, DrawPass
    void beforeUpdate(Engine& engine) override;
    void onAppPause(Engine& engine, bool paused) override;
    int order() const override { return draw_order::kOverlay; }
    void draw(Engine& engine, RenderDevice* device) override;

    // Shared with the ad objects.
    struct State;

  private:
    struct Objects;  // the ads made so far
    std::shared_ptr<State> state_;
    std::unique_ptr<Objects> objects_;
    Engine& engine_;
    Gui gui_;
};

}  // namespace tamago
