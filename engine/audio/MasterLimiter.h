// The master output's last stage: a fixed headroom trim, then a look-ahead peak limiter that keeps the
// true (inter-sample) peak under its ceiling. It works on interleaved stereo floats, block by block, in
// whatever block sizes the backend hands it, and delays the sound by latencyFrames().
//
// Gain: each incoming frame's need (ceiling / true peak, at most 1) is held for the look-ahead, eased back
// up with the release time, and then averaged over the look-ahead, so the gain falls in a straight line
// over the look-ahead before a peak reaches the output and never moves in steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamago {

class MasterLimiter {
  public:
    static constexpr float kCeilingDb = -1.0f;   // true peak of the output
    static constexpr float kHeadroomDb = -4.0f;  // trim before limiting: two effects at full level meet here
    static constexpr double kLookAheadSeconds = 0.003;
    static constexpr double kReleaseSeconds = 0.08;

    explicit MasterLimiter(int sampleRate = 44100);

    // Limits `frames` stereo frames in place (the output is the input of latencyFrames() ago).
    void process(float* interleaved, size_t frames);
    int latencyFrames() const { return delay_; }
    // The lowest gain applied since the last call (1: the limiter did nothing), in decibels.
    float takeDeepestCutDb();

  private:
    float truePeak() const;  // of the newest detector position, four times oversampled

    int lookAhead_;
    int delay_;
    float trim_;
    float ceiling_;
    float release_;
    std::vector<float> line_;  // delayed input, stereo frames, ring
    size_t linePos_ = 0;
    std::vector<float> recent_;  // the last eight input frames, for the oversampling detector
    size_t recentPos_ = 0;
    // The held gain: the lowest need of the last look-ahead + 1 frames, kept as a queue of the needs that
    // can still become the lowest (rising from its front, the lowest), so each frame costs a step or two
    // instead of a pass over the window. A ring of (frame number, need).
    struct Need {
        uint64_t frame;
        float need;
    };
    std::vector<Need> lowest_;
    size_t lowestHead_ = 0, lowestCount_ = 0;
    uint64_t frameNo_ = 0;
    float envelope_ = 1;
    std::vector<float> box_;  // the envelope over the look-ahead, ring, and its running sum
    size_t boxPos_ = 0;
    double boxSum_ = 0;
    float deepest_ = 1;
};

}  // namespace tamago
