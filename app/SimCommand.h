// `tamago sim --rounds N ...`: bot rounds headless without drawing, and the score distribution.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/RoundBot.h"

namespace tamago {

class InputRecorder;

struct SimRound {
    int score = 0;
    uint64_t frames = 0;
    int topStage = 0;  // 0 normal, 1 first super stage, 2 second
    bool stopped = false;
};

// The bot plays `rounds` rounds headless, undrawn, in a data folder of their own. Answers none with
// one sentence in `error` when a round cannot be played.
std::vector<SimRound> simulateRounds(const std::filesystem::path& exe, BotOptions bot, int rounds,
                                     uint64_t seed, bool noFill, double maxMinutes,
                                     const std::string& traceFile, std::string& error,
                                     InputRecorder* recorder = nullptr);

// argv starts at the word after "sim". Answers the process exit code.
int runSimCommand(int argc, char** argv, const std::filesystem::path& exe);

}  // namespace tamago
