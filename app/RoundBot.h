// A bot that plays the round like a person: it watches what is on the screen (the arm starting its
// wind-up, the start canvas, the continue window, the video ad, the result screen) and answers with
// taps through the same input path as a finger, never reading the round's own counters.
//   --bot reaction=MS,jitter=MS,miss=P,until=N,offer=accept|decline,video=watch|skip,rounds=N
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace tamago {

class Engine;
class SimulatedAdsNetwork;

struct BotOptions {
    double reactionMs = 360;  // from the wind-up's start to the tap, for an arm at normal speed
    double jitterMs = 25;     // normal spread of the reaction
    double miss = 0;          // chance of not tapping a strike at all
    int until = -1;           // stop tapping once the score on the screen reaches this
    bool acceptOffer = true;
    bool watchVideo = true;
    int rounds = 1;  // rounds to play through the result screen's retry
    bool quitWhenDone =
        true;  // end the program on the last result screen ("then=quit"), or stay ("then=stay")
};

// Parses "reaction=300,miss=0.1"; on failure answers none with one clear sentence in `error`.
std::optional<BotOptions> parseBotOptions(const std::string& text, std::string& error);
// How the bot plays, in --bot's own words: "reaction=360,jitter=25,miss=0" (and until, offer, video
// where they differ from the defaults).
std::string botOptionsText(const BotOptions& o);

// What a person sees of the mother's arm, frame by frame: a strike starting its wind-up, whether it is
// charged, the opener's higher hold, and how fast the arm moves.
struct ArmSight {
    bool windUp = false;   // a strike began winding up since the last look
    bool opener = false;   // the charged strike was raised to the opener's height
    bool charged = false;  // the strike winding up is a charged one
    double speed = 1;      // the arm's speed × the time scale (at least 0.05)
};

class ArmWatcher {
  public:
    // Looks at the arm of the last finished frame; none when the scene has no arm.
    std::optional<ArmSight> look(Engine& engine);
    void reset() { rising_ = false; }

  private:
    bool rising_ = false, charged_ = false, openerSeen_ = false;
};

// A charged strike (the glowing fist) holds its wind-up longer before the swing; a player who has
// learned it waits this much more, and more again when the arm is raised to the opener's height.
inline constexpr double kChargeHoldMs = 560;
inline constexpr double kOpenerHoldMs = 400;
// Frames a delay of `ms` takes for an arm at `speed`: an arm that visibly swings faster is answered
// sooner.
uint64_t reactionFrames(double ms, double speed);

class RoundBot {
  public:
    RoundBot(Engine& engine, BotOptions options, SimulatedAdsNetwork* ads, uint64_t seed);

    // Looks at the last finished frame and adds this frame's finger events (pixels, origin at the
    // lower-left corner), as the platform would report a real finger.
    void poll(std::vector<InputEvent>& input);

    // Rounds whose result screen has been reached, and the score the result screen was given.
    int roundsPlayed() const { return roundsPlayed_; }
    bool done() const { return roundsPlayed_ >= options_.rounds; }
    // Strikes seen winding up, and taps given to them.
    int strikesSeen() const { return strikesSeen_; }
    // When the sim loads the next round itself instead of retrying through the result screen.
    void roundRestarted() { resetRound(); }

  private:
    void tapAt(Vec2 pixels);
    bool tapObject(const char* path);
    void watchArm();
    int scoreOnScreen() const;
    void resetRound();

    Engine& engine_;
    BotOptions options_;
    SimulatedAdsNetwork* ads_;
    std::mt19937_64 random_;
    std::vector<InputEvent> pending_;  // the release of last frame's press
    std::vector<uint64_t> tapFrames_;  // frames at which to tap the play field
    uint64_t frame_ = 0;
    std::string scene_;
    uint64_t sceneFrames_ = 0;  // frames seen in the current scene
    ArmWatcher arm_;
    bool startTapped_ = false, offerAnswered_ = false, retryTapped_ = false;
    uint64_t questionSince_ = 0, videoSince_ = 0, startTappedAt_ = 0;
    int roundsPlayed_ = 0;
    int strikesSeen_ = 0;
};

}  // namespace tamago
