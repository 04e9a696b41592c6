// The balance picture of `tamago sim`: a score histogram a person can read without a legend (title,
// both axes with ticks, the dish bands named, p10/p50/p90 marked, how far the mother's moods got), as
// an SVG that rsvg-convert (the tool the build draws the game's pictures with) turns into scores.png;
// and the same summary as JSON for scripts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tamago {

struct ScoreSummary {
    int rounds = 0, stopped = 0;
    uint64_t seed = 0;
    std::string bot;  // the bot's settings in words
    std::vector<int> scores;
    double meanScore = 0, meanSeconds = 0;
    int p10 = 0, p25 = 0, p50 = 0, p75 = 0, p90 = 0, max = 0;
    double firstStage = 0, secondStage = 0;  // shares of rounds, 0..1
    struct Dish {
        int id = 0, from = 0;
        std::string name;
        int rounds = 0;  // rounds whose score earned it
    };
    std::vector<Dish> dishes;  // every dish of the catalogue, by the score it starts at
};

// Percentile p (0..1) of sorted scores: the nearest rank.
int scorePercentile(const std::vector<int>& sorted, double p);

std::string scoresSvg(const ScoreSummary& s);
nlohmann::ordered_json scoresJson(const ScoreSummary& s);

// Writes `svg` to DIR/scores.svg and, through rsvg-convert, DIR/scores.png. Answers "" or one line
// saying what failed.
std::string writeScorePictures(const std::string& dir, const std::string& svg);

}  // namespace tamago
