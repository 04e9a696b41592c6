// The round bot: what it looks at on the screen and when it taps.
#include "app/RoundBot.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/world/SpriteRenderer.h"
#include "game/round/GameMainScene.h"  // generated from tools/scenes/game_main.py
#include "game/shell/SceneChangeManager.h"
#include "platform/ads/SimulatedAdsNetwork.h"

namespace tamago {

namespace gm = scene::game_main;

namespace {

constexpr const char* kArm = gm::GameMain::Okan::OkanUdeAnimeONOFF::OkanUdeAnime::path;
// The arm counts as winding up once it is raised this far (degrees) from its rest.
constexpr float kWindUpDegrees = 12;
// The opener's wind-up is raised this far (degrees).
constexpr float kOpenerDegrees = 168;
// How long a person takes to answer a window or a button that has just appeared, in frames.
constexpr uint64_t kReadFrames = 24;

bool parseNumber(const std::string& v, double& out) {
    std::istringstream in(v);
    in >> out;
    // eof() demands that the whole value was used: "250" passes, while "250ms" stops at the "m"
    // and is refused. An empty value fails the read itself.
    return in && in.eof() && std::isfinite(out);
}

}  // namespace

std::optional<BotOptions> parseBotOptions(const std::string& text, std::string& error) {
    BotOptions o;
    std::istringstream in(text);
    std::string item;
    // Keys are taken from left to right and a repeated one overwrites the earlier value. Empty
    // items, as in "miss=0,,rounds=2", are passed over, so an empty text gives the defaults.
    while (std::getline(in, item, ',')) {
        if (item.empty()) continue;
        const auto eq = item.find('=');
        if (eq == std::string::npos) {
            error = "--bot expects KEY=VALUE pairs separated by commas, not \"" + item + "\"";
            return std::nullopt;
        }
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        double n = 0;
        auto number = [&](double lo, double hi) {
            if (parseNumber(value, n) && n >= lo && n <= hi) return true;
            std::ostringstream msg;
            msg << "--bot " << key << " expects a number from " << lo << " to " << hi << ", not \"" << value
                << "\"";
            error = msg.str();
            return false;
        };
        if (key == "reaction") {
            if (!number(0, 5000)) return std::nullopt;
            o.reactionMs = n;
        } else if (key == "jitter") {
            if (!number(0, 1000)) return std::nullopt;
            o.jitterMs = n;
        } else if (key == "miss") {
            if (!number(0, 1)) return std::nullopt;
            o.miss = n;
        } else if (key == "until") {
            if (!number(0, 99999) || n != std::floor(n)) {
                error = "--bot until expects a whole score from 0 to 99999, not \"" + value + "\"";
                return std::nullopt;
            }
            o.until = static_cast<int>(n);
        } else if (key == "rounds") {
            if (!number(1, 100000) || n != std::floor(n)) {
                error = "--bot rounds expects a whole number from 1 to 100000, not \"" + value + "\"";
                return std::nullopt;
            }
            o.rounds = static_cast<int>(n);
        } else if (key == "then" && (value == "quit" || value == "stay")) {
            o.quitWhenDone = value == "quit";
        } else if (key == "offer" && (value == "accept" || value == "decline")) {
            o.acceptOffer = value == "accept";
        } else if (key == "video" && (value == "watch" || value == "skip")) {
            o.watchVideo = value == "watch";
        } else if (key == "offer" || key == "video" || key == "then") {
            // The branches above took the valid words, so a known key that gets here has a wrong
            // value.
            error = "--bot " + key + " expects " +
                    (key == "offer"   ? "accept or decline"
                     : key == "video" ? "watch or skip"
                                      : "quit or stay") +
                    ", not \"" + value + "\"";
            return std::nullopt;
        } else {
            error = "--bot knows reaction, jitter, miss, until, offer, video, rounds and then, not \"" + key +
                    "\"";
            return std::nullopt;
        }
    }
    return o;
}

std::string botOptionsText(const BotOptions& o) {
    std::ostringstream out;
    // parseBotOptions can read this text back, for example
    // "reaction=250,jitter=40,miss=0.1,offer=decline". `rounds` and `then` are not part of it.
    out << "reaction=" << o.reactionMs << ",jitter=" << o.jitterMs << ",miss=" << o.miss;
    if (o.until >= 0) out << ",until=" << o.until;
    if (!o.acceptOffer) out << ",offer=decline";
    if (!o.watchVideo) out << ",video=skip";
    return out.str();
}

RoundBot::RoundBot(Engine& engine, BotOptions options, SimulatedAdsNetwork* ads, uint64_t seed)
    : engine_(engine), options_(options), ads_(ads), random_(seed ^ 0x9e3779b97f4a7c15ull) {}

void RoundBot::tapAt(Vec2 pixels) {
    InputEvent down{InputEvent::Type::PointerDown, pixels};
    InputEvent up{InputEvent::Type::PointerUp, pixels};
    pending_.push_back(down);  // sent with this frame's events below
    pending_.push_back(up);
}

bool RoundBot::tapObject(const char* path) {
    // False, with nothing queued, when the object is missing, inactive or has no rectangle. poll()
    // stores the answer in its flags, so it tries again each frame until the tap could be placed.
    SceneObject* o = engine_.find(path);
    if (!o || !o->activeInHierarchy()) return false;
    const auto rect = screenRect(*o, engine_);
    if (!rect) return false;
    tapAt({rect->x + rect->w / 2, rect->y + rect->h / 2});
    return true;
}

int RoundBot::scoreOnScreen() const {
    SceneObject* o = engine_.find(gm::Canvas::Panel::ScoreText::path);
    auto* text = o ? o->get<UIText>() : nullptr;
    if (!text) return 0;
    try {
        return std::stoi(text->text);
    } catch (...) {
        return 0;
    }
}

void RoundBot::resetRound() {
    // Runs when poll() sees game_main begin. A retryTapped_ left from the last round would keep
    // the bot from tapping retry on the next result screen; roundsPlayed_ stays, since it counts
    // across rounds.
    tapFrames_.clear();
    startTapped_ = offerAnswered_ = retryTapped_ = false;
    arm_.reset();
    questionSince_ = videoSince_ = 0;
}

uint64_t reactionFrames(double ms, double speed) {
    // A faster arm leaves fewer frames: 250 ms is 15 frames at speed 1 and 7.5, rounded to 8, at
    // speed 2.
    return static_cast<uint64_t>(std::lround(ms / 1000.0 * 60.0 / speed));
}

// A strike is seen when the arm rises from its rest.
std::optional<ArmSight> ArmWatcher::look(Engine& engine) {
    SceneObject* arm = engine.find(kArm);
    if (!arm) return std::nullopt;
    const float rotation = arm->rotation();
    const bool raised = rotation > kWindUpDegrees;
    const Animator* a = arm->get<Animator>();
    ArmSight sight;
    // The floor of 0.05 keeps a time scale of 0 from becoming a division by zero in
    // reactionFrames().
    sight.speed = std::max(0.05, double(a ? a->getSpeed() : 1) * engine.time().timeScale());
    // True once per strike, on the frame the angle passes the limit: 5, 14, 40 and 8 degrees give
    // a wind-up at 14 alone. Whether it is charged is read from the sprite's name at that moment
    // and kept for the rest of the strike.
    if (raised && !rising_) {
        sight.windUp = true;
        const auto* look = arm->get<SpriteRenderer>();
        charged_ = look && look->sprite && look->sprite->name.find("charge") != std::string::npos;
        openerSeen_ = false;
    }
    sight.charged = charged_;
    // Still held up higher than a normal charge: the opener, which comes later.
    if (raised && charged_ && !openerSeen_ && rotation > kOpenerDegrees) {
        openerSeen_ = true;
        sight.opener = true;
    }
    // Has to come after the test for a rise, which needs the previous frame's value.
    rising_ = raised;
    return sight;
}

// The tap follows the wind-up's start after the player's reaction.
void RoundBot::watchArm() {
    const auto sight = arm_.look(engine_);
    if (!sight) return;
    auto frames = [&](double ms) { return reactionFrames(ms, sight->speed); };
    if (sight->windUp) {
        ++strikesSeen_;
        // The draws of engine/Random.h, the same in every build, so a seeded bot plays the same round
        // on the desktop and in the browser.
        const bool stopped = options_.until >= 0 && scoreOnScreen() >= options_.until;
        if (!stopped && unitInterval(random_) >= options_.miss) {
            double ms =
                std::max(0.0, options_.reactionMs +
                                  (options_.jitterMs > 0 ? normalSample(random_, 0, options_.jitterMs) : 0));
            if (sight->charged) ms += kChargeHoldMs;
            tapFrames_.push_back(frame_ + frames(ms));
            std::sort(tapFrames_.begin(), tapFrames_.end());
        }
    }
    if (sight->opener)
        for (auto& f : tapFrames_)
            if (f > frame_) f += frames(kOpenerHoldMs);
}

void RoundBot::poll(std::vector<InputEvent>& input) {
    ++frame_;
    // Last frame's press is released now.
    input.insert(input.end(), pending_.begin(), pending_.end());
    pending_.clear();

    if (engine_.sceneName() != scene_) {
        scene_ = engine_.sceneName();
        sceneFrames_ = 0;
        if (scene_ == "game_main") resetRound();
        if (scene_ == "Scene/game_result") ++roundsPlayed_;
    }
    ++sceneFrames_;
    const int w = engine_.screenWidth(), h = engine_.screenHeight();
    std::vector<InputEvent> now;

    // The video ad covers everything: watch it to the end, or close it as soon as it is read.
    if (ads_ && ads_->fullScreenShowing()) {
        if (!videoSince_) videoSince_ = frame_;
        const bool close =
            options_.watchVideo ? ads_->videoRemaining() <= 0 : frame_ - videoSince_ > kReadFrames;
        if (close && frame_ % 10 == 0) {
            const RectF c = ads_->closeButtonRect();  // window pixels from the top-left
            tapAt({c.x + c.w / 2, float(h) - (c.y + c.h / 2)});
        }
    } else if (scene_ == "game_main") {
        videoSince_ = 0;
        SceneObject* start = engine_.find(gm::GameStartCanvas::path);
        SceneObject* question = engine_.find(gm::RewardCanvas::Window::path);
        const SceneChangeManager* fader = SceneChangeManager::Instance(engine_);
        if (fader && fader->isFade()) {
            // The screen is still fading in (or out): a person waits for it.
        } else if (start && start->activeSelf()) {
            // Tap the start canvas once it can be read; again if it is still there a while later.
            if (!startTapped_ ? sceneFrames_ > kReadFrames : frame_ - startTappedAt_ > 90) {
                tapAt({w * 0.5f, h * 0.4f});
                startTapped_ = true;
                startTappedAt_ = frame_;
            }
        } else if (question && question->activeInHierarchy()) {
            if (!questionSince_) questionSince_ = frame_;
            if (!offerAnswered_ && frame_ - questionSince_ > kReadFrames)
                offerAnswered_ = tapObject(options_.acceptOffer ? gm::RewardCanvas::Window::Accept::path
                                                                : gm::RewardCanvas::Window::Decline::path);
        } else {
            watchArm();
            if (!tapFrames_.empty() && tapFrames_.front() <= frame_) {
                tapFrames_.erase(tapFrames_.begin());
                tapAt({w * 0.5f, h * 0.35f});
            }
        }
    } else if (scene_ == "Scene/game_result") {
        if (!done() && !retryTapped_ && sceneFrames_ > 120) retryTapped_ = tapObject("Canvas/RetryButton");
        if (done() && options_.quitWhenDone && sceneFrames_ > 60) engine_.quit();
    }
    // This frame's presses go out now; their releases follow with the next frame.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->type == InputEvent::Type::PointerDown) {
            now.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    input.insert(input.end(), now.begin(), now.end());
}

}  // namespace tamago
