// The simulated test network: ad objects with timed loads, the drawing of test ads and the full-screen
// overlay with its countdown and close button.
#include "platform/ads/SimulatedAdsNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/AudioMixer.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Font.h"

namespace tamago {

namespace {

// Stands in for an ad network: it answers load requests after a set delay, draws placeholder ads
// over the game and plays out a full-screen ad up to its close button. The ad objects share one
// State holding the settings, the ad on show and a queue of pending callbacks. Each beforeUpdate
// settles due loads, runs the reward countdown, reads the pointer for an open ad and last empties
// the queue, which is where the game's handlers run. Closing follows one path, endFullScreen,
// whether by button or by call. The draw pass only reads this state and paints the banners, then
// the overlay above them.
constexpr Color kOutline{0x5a / 255.f, 0x3a / 255.f, 0x22 / 255.f, 1};
constexpr Color kCream{1, 0xf6 / 255.f, 0xe0 / 255.f, 1};
constexpr Color kYolk{1, 0xc5 / 255.f, 0x31 / 255.f, 1};
constexpr Color kShade{0xf2 / 255.f, 0x9a / 255.f, 0x1e / 255.f, 1};
constexpr Color kVeil{0.08f, 0.06f, 0.05f, 0.94f};
constexpr float kBadgeWidth = 64;  // the test badge, in density-independent pixels

// A load goes from None through Loading to Loaded or Failed. A rewarded video returns to None when
// shown, so it can be loaded again.
enum class LoadState { None, Loading, Loaded, Failed };

// The overlay's words in the game's languages: traditional Chinese for a Chinese system that is not
// simplified, Japanese for every other, as the game's own screens choose.
struct AdTexts {
    const char* badge;
    const char* banner;
    const char* rectangle;
    const char* video;
    const char* interstitial;
    const char* rewardIn;  // followed by the seconds left
    // The number stands between two pieces of text because its place in the sentence differs by
    // language; with 5 seconds left the Japanese line reads "報酬まであと 5 秒".
    const char* rewardInAfter;
    const char* rewardEarned;
    const char* closeNowEarnsNothing;
    const char* closeToReturn;
};
constexpr AdTexts kJapanese{"テスト広告",
                            "テスト用バナー広告 320 × 50",
                            "テスト用の広告\nレクタングル 300 × 250",
                            "テスト用の動画広告",
                            "テスト用の全画面広告",
                            "報酬まであと ",
                            " 秒",
                            "報酬を獲得しました",
                            "いま閉じると報酬はもらえません",
                            "閉じるとゲームに戻ります"};
constexpr AdTexts kChinese{"測試廣告",
                           "測試用橫幅廣告 320 × 50",
                           "測試用廣告\n矩形 300 × 250",
                           "測試用影片廣告",
                           "測試用全螢幕廣告",
                           "",
                           " 秒後獲得獎勵",
                           "已獲得獎勵",
                           "現在關閉將無法獲得獎勵",
                           "關閉即可回到遊戲"};
const AdTexts& textsFor(SystemLanguage language) {
    return language == SystemLanguage::ChineseTraditional || language == SystemLanguage::Chinese ? kChinese
                                                                                                 : kJapanese;
}

}  // namespace

// Held through shared_ptr by the network and by every ad object, because the game may keep a
// banner or an interstitial longer than the network lives.
struct SimulatedAdsNetwork::State {
    Engine* engine = nullptr;
    SimulatedAdsConfig config;
    std::vector<std::function<void()>> events;  // delivered at the next pump
    // Points at the network's own member, so a function assigned there later is picked up. It is
    // null once the network is destroyed, hence the double test (pointer, then function) before
    // each call.
    std::function<void(AppEvent)>* postAppEvent = nullptr;

    // The full-screen ad now showing: none, an interstitial or the rewarded video.
    enum class FullScreen { None, Interstitial, Rewarded } fullScreen = FullScreen::None;
    std::function<void()> onFullScreenClosed;
    double videoRemaining = 0;
    // Set once per showing: it stops the countdown, keeps the reward from being given twice and
    // switches the overlay's texts.
    bool rewardGiven = false;
    float savedMasterDb = 0;
    bool pressOnClose = false;
    // The app in the background: the video and its countdown stand still. The pause and resume this
    // network sends itself around a full-screen ad are not the app going away.
    bool away = false;
    // How many pauses and resumes this network has sent and not yet seen come back; appPaused uses
    // them up.
    int ownPauses = 0, ownResumes = 0;

    double now() const { return engine->time().realtimeSinceStartup(); }
    void trace(const std::string& entry) const { engine->trace().push("ads", entry); }
    void post(std::function<void()> fn) { events.push_back(std::move(fn)); }

    // The outcome of a load that has run its delay; answers the error of a failed one.
    bool fills(AdError& error) const {
        // The setting is read when the delay has run out, not when the load was asked for. The
        // error is written only on the two failing branches.
        switch (config.fill) {
            case SimulatedAdsConfig::Fill::Fill:
                return true;
            case SimulatedAdsConfig::Fill::NoFill:
                error = {3, "No fill (the simulated network has no ad to show)"};
                return false;
            case SimulatedAdsConfig::Fill::Fail:
                error = {2, "Network error (the simulated network is set to fail)"};
                return false;
        }
        // Reached only by a value outside the enumeration; it counts as a failed load with the
        // caller's error unchanged.
        return false;
    }

    // Callers check that no other full-screen ad is showing, since a second call would overwrite
    // the saved volume and the pending close callback.
    void beginFullScreen(FullScreen kind, std::function<void()> closed) {
        fullScreen = kind;
        onFullScreenClosed = std::move(closed);
        // The tap that opened the ad may be released only after the overlay is up; with no press
        // recorded on the button, that release cannot close it.
        pressOnClose = false;
        if (auto* mixer = engine->service<AudioMixer>()) {
            // Gives a defined level to restore, 0 dB, should GetFloat leave the variable
            // unwritten.
            savedMasterDb = 0;
            mixer->GetFloat("MasterVolume", savedMasterDb);
            mixer->SetFloat("MasterVolume", AudioMixer::kSilentDb);
        }
        if (postAppEvent && *postAppEvent) {
            // Counted before the call, because the pause may come back through onAppPause before
            // the call returns.
            ++ownPauses;
            (*postAppEvent)(AppEvent::Pause);
        }
    }

    // Tells the network's own events from real ones by counting. Opening an ad makes ownPauses 1;
    // the pause that comes back lowers it to 0 and leaves `away` alone. If the player then leaves
    // the app, the count is already 0, so `away` becomes true and the countdown stops until the
    // matching resume.
    void appPaused(bool paused) {
        int& own = paused ? ownPauses : ownResumes;
        if (own > 0)
            --own;
        else
            away = paused;
    }

    void endFullScreen() {
        if (fullScreen == FullScreen::None) return;
        // Cleared before anything is called, so a nested call returns at the check above and the
        // closing steps run once.
        fullScreen = FullScreen::None;
        if (auto* mixer = engine->service<AudioMixer>()) mixer->SetFloat("MasterVolume", savedMasterDb);
        if (postAppEvent && *postAppEvent) {
            ++ownResumes;
            (*postAppEvent)(AppEvent::Resume);
        }
        // The callback is moved out first, so the state no longer holds it while it runs and is
        // free to take the next ad's.
        auto closed = std::move(onFullScreenClosed);
        onFullScreenClosed = nullptr;
        if (closed) closed();
    }

    // Pixels per density-independent pixel, from a 360 × 640 reference and never below 1. A 1080 ×
    // 1920 screen gives min(3, 3) = 3; a 480 × 640 one gives min(1.33, 1) = 1.
    float density() const {
        const float w = float(engine->screenWidth()), h = float(engine->screenHeight());
        return std::max(1.0f, std::min(w / 360.0f, h / 640.0f));
    }
};

namespace {

using State = SimulatedAdsNetwork::State;

// What every simulated ad shares: the network's answer to a load, `loadDelay` seconds after it, traced
// as "<kind>:load", then "<kind>:loaded" or "<kind>:fail <code> <message>".
class SimLoad {
  protected:
    explicit SimLoad(std::shared_ptr<State> s) : s_(std::move(s)) {}

    void beginLoad(const std::string& kind) {
        state_ = LoadState::Loading;
        // A new load on an object that is already loading starts the delay again.
        loadAt_ = s_->now() + s_->config.loadDelay;
        s_->trace(kind + ":load");
    }
    // Settles a load that is due as the network decides; true when it settled now (`error` says why
    // it failed).
    bool settleLoad(const std::string& kind, AdError& error) {
        // The small tolerance keeps a load due at exactly this moment from slipping a frame
        // through floating-point rounding.
        if (state_ != LoadState::Loading || s_->now() + 1e-9 < loadAt_) return false;
        if (s_->fills(error)) {
            state_ = LoadState::Loaded;
            s_->trace(kind + ":loaded");
        } else {
            state_ = LoadState::Failed;
            s_->trace(kind + ":fail " + std::to_string(error.code) + " " + error.message);
        }
        return true;
    }

    std::shared_ptr<State> s_;
    LoadState state_ = LoadState::None;
    double loadAt_ = 0;
};

class SimBanner : public AdBannerView, private SimLoad {
  public:
    SimBanner(std::shared_ptr<State> s, std::string unit, AdSize size)
        : SimLoad(std::move(s)), unit_(std::move(unit)), size_(size) {}

    const char* kind() const { return size_ == AdSize::SmartBanner ? "banner" : "rectangle"; }
    // Show and the load may come in either order: a banner shown while loading appears as soon as
    // the load settles, and reloading one on screen hides it until the new load settles.
    bool onScreen() const { return visible_ && state_ == LoadState::Loaded && !destroyed_; }
    void poll() {
        AdError error;
        settleLoad(kind(), error);
    }
    RectF rect() const {
        const float d = s_->density();
        const float w = (size_ == AdSize::SmartBanner ? 320.f : 300.f) * d;
        const float h = (size_ == AdSize::SmartBanner ? 50.f : 250.f) * d;
        const float sw = float(s_->engine->screenWidth()), sh = float(s_->engine->screenHeight());
        if (size_ == AdSize::SmartBanner) {
            const RectF safe = s_->engine->safeArea();  // from the bottom-left
            // The safe area counts from the bottom, drawing from the top, so the inset is what
            // remains above it: on a 1920-pixel-high screen with safe.y 0 and safe.h 1800, the
            // banner starts at 120.
            const float top = sh - (safe.y + safe.h);
            return {(sw - w) / 2, top, w, h};
        }
        return {(sw - w) / 2, (sh - h) / 2, w, h};
    }

    void LoadAd(const AdRequest&) override {
        if (destroyed_) return;
        beginLoad(kind());
        // With a delay of 0 the banner is loaded before this call returns. That is possible
        // because a banner raises no events, so no handler can run inside the caller's own call.
        poll();
    }
    void Show() override {
        if (destroyed_ || visible_) return;
        visible_ = true;
        s_->trace(std::string(kind()) + ":show");
    }
    void Hide() override {
        if (destroyed_ || !visible_) return;
        visible_ = false;
        s_->trace(std::string(kind()) + ":hide");
    }
    void Destroy() override {
        if (destroyed_) return;
        destroyed_ = true;
        visible_ = false;
        s_->trace(std::string(kind()) + ":destroy");
    }
    bool IsVisible() const override { return onScreen(); }
    bool IsLoaded() const override { return state_ == LoadState::Loaded && !destroyed_; }

  private:
    std::string unit_;
    AdSize size_;
    bool visible_ = false, destroyed_ = false;
};

class SimInterstitial : public AdInterstitial,
                        public std::enable_shared_from_this<SimInterstitial>,
                        private SimLoad {
  public:
    explicit SimInterstitial(std::shared_ptr<State> s) : SimLoad(std::move(s)) {}

    void poll() {
        AdError error;
        settleLoad("interstitial", error);
    }
    void LoadAd(const AdRequest&) override {
        // An interstitial is good for one showing; after that a load is ignored and the game has
        // to create a new object.
        if (destroyed_ || used_) return;
        beginLoad("interstitial");
    }
    bool IsLoaded() const override { return state_ == LoadState::Loaded && !used_ && !destroyed_; }
    void Show() override {
        if (!IsLoaded() || s_->fullScreen != State::FullScreen::None) {
            s_->trace("interstitial:fail show (not loaded or already shown)");
            return;
        }
        used_ = true;
        s_->trace("interstitial:show");
        // The game may drop its last reference while the ad is on show. The weak pointer then
        // fails to lock, and closing the overlay raises nothing. weak_from_this needs the object
        // to be owned by a shared_ptr, as CreateInterstitial makes it.
        std::weak_ptr<SimInterstitial> self = weak_from_this();
        // The state holds this callback, so it names the state without owning it (a cycle would leak).
        s_->beginFullScreen(State::FullScreen::Interstitial, [self, s = s_.get()] {
            s->trace("interstitial:close");
            // Queued, not raised here, so that the handler runs from the network's pump and not
            // inside the call that closed the ad.
            s->post([self] {
                if (auto p = self.lock()) p->OnAdClosed.raise();
            });
        });
    }
    void Destroy() override { destroyed_ = true; }

  private:
    bool used_ = false, destroyed_ = false;
};

class SimRewarded : public AdRewardedVideo, private SimLoad {
  public:
    explicit SimRewarded(std::shared_ptr<State> s) : SimLoad(std::move(s)) {}

    void poll() {
        AdError error;
        if (!settleLoad("rewarded", error)) return;
        // The queued functions keep a plain `this`: the network owns this object and is also the
        // one that runs the queue.
        if (state_ == LoadState::Loaded)
            s_->post([this] { OnAdLoaded.raise(); });
        else
            s_->post([this, error] { OnAdFailedToLoad.raise(error); });
    }
    void LoadAd(const AdRequest&, const std::string&) override {
        // A failed load passes this test, so the game may simply try again.
        if (state_ == LoadState::Loaded || state_ == LoadState::Loading) return;  // one is on its way
        beginLoad("rewarded");
    }
    bool IsLoaded() const override { return state_ == LoadState::Loaded; }
    void Show() override {
        if (!IsLoaded() || s_->fullScreen != State::FullScreen::None) {
            s_->trace("rewarded:fail show (not loaded or already shown)");
            return;
        }
        state_ = LoadState::None;  // single use: the next showing needs a new load
        s_->trace("rewarded:show");
        s_->videoRemaining = s_->config.videoSeconds;
        s_->rewardGiven = false;
        // The state holds this callback, so it names the state without owning it (a cycle would leak).
        s_->beginFullScreen(State::FullScreen::Rewarded, [this, s = s_.get()] {
            s->trace("rewarded:close");
            s->post([this] { OnAdClosed.raise(); });
        });
    }
    // The countdown, on the engine's real-time step.
    void tick(double dt) {
        // Closing early ends the Rewarded state, so the countdown never reaches zero and no reward
        // is queued.
        if (s_->fullScreen != State::FullScreen::Rewarded || s_->rewardGiven || s_->away) return;
        // Held at zero when a step overshoots: 0.01 seconds left and a step of 0.016 give 0, and
        // the reward follows in this same step.
        s_->videoRemaining = std::max(0.0, s_->videoRemaining - dt);
        if (s_->videoRemaining > 0) return;
        s_->rewardGiven = true;
        s_->trace("rewarded:reward");
        s_->post([this] { OnAdRewarded.raise(AdReward{}); });
    }
};

}  // namespace

struct SimulatedAdsNetwork::Objects {
    // Weak references: the game owns its views, and one it lets go of leaves the screen even
    // without a call to Destroy.
    std::vector<std::weak_ptr<SimBanner>> banners;
    std::vector<std::weak_ptr<SimInterstitial>> interstitials;
    std::unique_ptr<SimRewarded> rewarded;
};

SimulatedAdsNetwork::SimulatedAdsNetwork(Engine& engine, SimulatedAdsConfig config)
    : state_(std::make_shared<State>()), objects_(std::make_unique<Objects>()), engine_(engine) {
    state_->engine = &engine;
    state_->config = config;
    // The address of a member is stored, so the network must stay where it was constructed.
    state_->postAppEvent = &postAppEvent;
    objects_->rewarded = std::make_unique<SimRewarded>(state_);
    gui_.attach(&engine);
    engine.setService<AdsSdk>(this);
    engine.addSystem(this);
    engine.addDrawPass(this);
}

SimulatedAdsNetwork::~SimulatedAdsNetwork() {
    engine_.removeDrawPass(this);
    engine_.removeSystem(this);
    // Another SDK may have been installed in the meantime; that one is left in place.
    if (engine_.service<AdsSdk>() == this) engine_.setService<AdsSdk>(nullptr);
    // Ad objects still held by the game keep the state alive, so its pointer into this network has
    // to be cleared.
    state_->postAppEvent = nullptr;
}

// The requested position is not used: the size decides, a smart banner going to the top of the
// safe area and a rectangle to the centre.
std::shared_ptr<AdBannerView> SimulatedAdsNetwork::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                                    AdPosition) {
    auto view = std::make_shared<SimBanner>(state_, adUnitId, size);
    auto& t = *objects_;
    // Drops entries whose views are gone, so the list does not grow with every banner ever
    // created.
    std::erase_if(t.banners, [](auto& w) { return w.expired(); });
    t.banners.push_back(view);
    return view;
}

std::shared_ptr<AdInterstitial> SimulatedAdsNetwork::CreateInterstitial(const std::string&) {
    auto ad = std::make_shared<SimInterstitial>(state_);
    auto& t = *objects_;
    std::erase_if(t.interstitials, [](auto& w) { return w.expired(); });
    t.interstitials.push_back(ad);
    return ad;
}

AdRewardedVideo& SimulatedAdsNetwork::RewardBasedVideo() {
    return *objects_->rewarded;
}

std::vector<SimulatedAdsNetwork::ShownView> SimulatedAdsNetwork::shownViews() const {
    std::vector<ShownView> out;
    for (auto& w : objects_->banners)
        if (auto b = w.lock(); b && b->onScreen()) out.push_back({b->kind(), b->rect()});
    return out;
}

bool SimulatedAdsNetwork::fullScreenShowing() const {
    return state_->fullScreen != State::FullScreen::None;
}
double SimulatedAdsNetwork::videoRemaining() const {
    // The stored value stays behind after an early close, so it counts only while the rewarded
    // video is showing.
    return state_->fullScreen == State::FullScreen::Rewarded ? state_->videoRemaining : 0;
}

// In pixels from the top-left, shared by the hit test and the drawing so that the two agree. At
// density 3 on a 1080-pixel-wide screen the button is 120 wide with a margin of 48, so x is 1080 -
// 48 - 120 = 912.
RectF SimulatedAdsNetwork::closeButtonRect() const {
    const float d = state_->density();
    const float size = 40 * d, margin = 16 * d;
    const RectF safe = engine_.safeArea();
    const float top = float(engine_.screenHeight()) - (safe.y + safe.h);
    return {float(engine_.screenWidth()) - margin - size, top + margin, size, size};
}

void SimulatedAdsNetwork::closeFullScreen() {
    state_->endFullScreen();
}

void SimulatedAdsNetwork::onAppPause(Engine&, bool paused) {
    state_->appPaused(paused);
}

void SimulatedAdsNetwork::beforeUpdate(Engine& engine) {
    auto& t = *objects_;
    for (auto& w : t.banners)
        if (auto b = w.lock()) b->poll();
    for (auto& w : t.interstitials)
        if (auto i = w.lock()) i->poll();
    t.rewarded->poll();
    // Runs before the pointer is read: if the countdown ends in the frame the player closes the
    // ad, the reward is queued ahead of the close event.
    t.rewarded->tick(engine.time().unscaledDeltaTime());

    if (fullScreenShowing()) {
        // The full-screen ad takes the pointer: a press and release on the close button closes it.
        const RectF close = closeButtonRect();
        const float sh = float(engine.screenHeight());
        bool closeNow = false;
        for (const InputEvent& e : engine.input().pointerEvents()) {
            // Pointer positions count from the bottom: on a 1920-pixel-high screen, y = 1700
            // becomes 220.
            const Vec2 p{e.position.x, sh - e.position.y};  // to the top-left origin
            const bool inside = close.contains(p);
            // Kept in the state because press and release usually arrive in different frames.
            // Sliding off the button before letting go cancels the tap.
            if (e.type == InputEvent::Type::PointerDown) state_->pressOnClose = inside;
            if (e.type == InputEvent::Type::PointerUp) {
                closeNow = closeNow || (state_->pressOnClose && inside);
                state_->pressOnClose = false;
            }
        }
        // Comes after the loop, which still reads this frame's events, and replaces them with none
        // so the game does not react to taps meant for the ad.
        engine.input().beginFrame({});
        // Put off until the loop is over, since closing calls out to the app through postAppEvent.
        if (closeNow) state_->endFullScreen();
    }

    // Events reach the game here, between frames as far as its components are concerned.
    for (int round = 0; round < 8 && !state_->events.empty(); ++round) {
        // The queue is moved out before it is run, because a handler may post more and so change
        // the vector being walked. Such additions run in the next round; after eight rounds the
        // rest wait for the next frame, so handlers that keep posting cannot hang the game.
        auto events = std::move(state_->events);
        state_->events.clear();
        for (auto& fn : events) fn();
    }
}

void SimulatedAdsNetwork::draw(Engine& engine, RenderDevice* device) {
    if (!device) return;
    const float d = state_->density();
    const AdTexts& words = textsFor(engine.language());
    GuiStyle small{int(std::lround(11 * d)), kOutline, LineAlign::Center};
    GuiStyle body{int(std::lround(14 * d)), kOutline, LineAlign::Center};
    auto badge = [&](float x, float y) {
        const RectF r{x, y, kBadgeWidth * d, 18 * d};
        gui_.whiteRect(r, kYolk);
        gui_.whiteRect({r.x, r.y + r.h - 2 * d, r.w, 2 * d}, kShade);
        gui_.label({r.x, r.y + 2 * d, r.w, r.h}, words.badge, small);
    };
    auto frame = [&](RectF r) {
        const float o = 2 * d;
        gui_.whiteRect(r, kOutline);
        gui_.whiteRect({r.x + o, r.y + o, r.w - 2 * o, r.h - 2 * o}, kCream);
    };
    for (const ShownView& v : shownViews()) {
        frame(v.rect);
        badge(v.rect.x + 6 * d, v.rect.y + 6 * d);
        const bool banner = v.kind == "banner";
        const std::string text = banner ? words.banner : words.rectangle;
        // A banner's single line is centred by starting half the 14-unit font height above the
        // middle; the rectangle's text starts 42% of the way down.
        const float textTop = banner ? v.rect.y + v.rect.h * 0.5f - 7 * d : v.rect.y + v.rect.h * 0.42f;
        GuiStyle st = body;
        st.wrap = true;
        gui_.label(
            {v.rect.x + (banner ? 60 * d : 8 * d), textTop, v.rect.w - (banner ? 66 * d : 16 * d), v.rect.h},
            text, st);
    }
    if (fullScreenShowing()) {
        const float sw = float(engine.screenWidth()), sh = float(engine.screenHeight());
        // Painted after the banners, so it dims them along with the game.
        gui_.whiteRect({0, 0, sw, sh}, kVeil);
        GuiStyle title{int(std::lround(22 * d)), kCream, LineAlign::Center};
        GuiStyle big{int(std::lround(36 * d)), kYolk, LineAlign::Center};
        const bool video = state_->fullScreen == State::FullScreen::Rewarded;
        badge((sw - kBadgeWidth * d) / 2, sh * 0.30f);
        gui_.label({0, sh * 0.36f, sw, 40 * d}, video ? words.video : words.interstitial, title);
        if (video) {
            // Seconds are rounded up, so 4.2 left shows as 5. Taking off a millionth first keeps a
            // value a hair above 5 from showing as 6.
            const std::string line = state_->rewardGiven
                                         ? std::string(words.rewardEarned)
                                         : words.rewardIn +
                                               std::to_string(int(std::ceil(state_->videoRemaining - 1e-6))) +
                                               words.rewardInAfter;
            gui_.label({0, sh * 0.45f, sw, 70 * d}, line, big);
            // The video's progress along the bottom, as players know it from real ones.
            const double total = std::max(0.001, state_->config.videoSeconds);
            // The share already played: 7.5 seconds left of 30 gives 1 - 0.25 = 0.75 of the bar.
            const float done = float(std::clamp(1.0 - state_->videoRemaining / total, 0.0, 1.0));
            const RectF bar{sw * 0.1f, sh * 0.68f, sw * 0.8f, 8 * d};
            gui_.whiteRect(bar, {1, 1, 1, 0.25f});
            gui_.whiteRect({bar.x, bar.y, bar.w * done, bar.h}, kYolk);
            GuiStyle hint{int(std::lround(13 * d)), kCream, LineAlign::Center};
            gui_.label({0, sh * 0.58f, sw, 30 * d},
                       state_->rewardGiven ? words.closeToReturn : words.closeNowEarnsNothing, hint);
        }
        const RectF c = closeButtonRect();
        gui_.whiteRect(c, kCream);
        const float o = 2 * d;
        gui_.whiteRect({c.x + o, c.y + o, c.w - 2 * o, c.h - 2 * o}, kOutline);
        GuiStyle x{int(std::lround(24 * d)), kCream, LineAlign::Center};
        gui_.label({c.x, c.y + c.h * 0.5f - 15 * d, c.w, c.h}, "×", x);
    }
    if (gui_.commands().empty()) return;
    // Without a text cache nothing is painted, yet the commands are still cleared below, so they
    // do not pile up from frame to frame.
    if (auto* texts = engine.service<TextCache>()) GuiPass(gui_, *texts).draw(engine, device);
    gui_.clear();
}

}  // namespace tamago
