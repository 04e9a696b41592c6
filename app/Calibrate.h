// `tamago sim --calibrate FILE...`: replays recordings of people playing (or of the bot), measures
// their timing against each strike the way the bot sees strikes, and prints the --bot settings that
// play like them, with the score percentiles of the recorded rounds and of the bot so set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/RoundBot.h"

namespace tamago {

// What a recording shows of a player's timing.
struct StrikeTiming {
    int strikes = 0;                // wind-ups seen on the play field
    int cut = 0;                    // of the misses, those the play field closed on
    int tapped = 0;                 // strikes answered by a press before the next wind-up
    int extraTaps = 0;              // further presses between a strike's first and the next wind-up
    std::vector<double> reactions;  // ms from the wind-up's start, as the bot's reaction counts them
    double frameMs = 1000.0 / 60;   // the mean length of a frame of the arm's time, for the jitter
    std::vector<int> scores;        // of the rounds the recordings finished
};

// Replays one recording undrawn and adds what it shows to `timing`. Answers "" or one sentence.
std::string measureRecording(const std::filesystem::path& exe, const std::string& file, StrikeTiming& timing);

// The bot settings that play like `timing`: the mean reaction, the spread less what whole frames
// add, and the share of strikes left untapped.
BotOptions botLike(const StrikeTiming& timing);

// argv: the words after "--calibrate" (recordings, and --rounds N / --seed S for the bot's rounds).
int runCalibrateCommand(const std::vector<std::string>& args, const std::filesystem::path& exe);

}  // namespace tamago
