// The frame clocks: scaled step (game time), unscaled step, real time since start, the time scale; and
// the schedule of frames on a paced platform.
#pragma once

#include <cstdint>

namespace tamago {

class Time {
  public:
    static constexpr double kFixedStep = 0.02;  // seconds of scaled time per fixed step
    static constexpr double kMaxFrameStep = 1.0 / 3.0;

    // Scaled step of the current callback: the frame's step, or the fixed step inside fixedUpdate.
    float deltaTime() const { return static_cast<float>(inFixed_ ? kFixedStep : delta_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    float fixedDeltaTime() const { return static_cast<float>(kFixedStep); }
    double time() const { return scaledTime_; }  // scaled seconds since start
    double realtimeSinceStartup() const { return realTime_; }
    float timeScale() const { return scale_; }
    void setTimeScale(float s) { scale_ = s < 0 ? 0 : s; }
    uint64_t frameCount() const { return frame_; }

    // Advances every clock by one frame of `realStep` seconds (capped); returns the number of fixed
    // steps that fall in this frame.
    int advance(double realStep) {
        if (realStep > kMaxFrameStep) realStep = kMaxFrameStep;
        if (realStep < 0) realStep = 0;
        ++frame_;
        unscaledDelta_ = realStep;
        delta_ = realStep * scale_;
        realTime_ += realStep;
        scaledTime_ += delta_;
        fixedAccumulator_ += delta_;
        int steps = 0;
        // The small tolerance keeps 0.6 × 1/60 × 2 from falling a rounding error short of 0.02.
        while (fixedAccumulator_ + 1e-9 >= kFixedStep) {
            fixedAccumulator_ -= kFixedStep;
            ++steps;
        }
        return steps;
    }
    void setInFixedStep(bool on) { inFixed_ = on; }

  private:
    double delta_ = 0, unscaledDelta_ = 0, realTime_ = 0, scaledTime_ = 0, fixedAccumulator_ = 0;
    float scale_ = 1;
    uint64_t frame_ = 0;
    bool inFixed_ = false;
};

// When frames fall due on a paced platform: one every `step` seconds of the platform's clock, the
// first at once. The schedule advances from when frames were due, not from when they ran, so it does
// not drift; a refresh that comes a little early (display jitter) still runs its frame. After a stall
// (a dragged window, a debugger) at most kMaxCatchUp frames run and the rest of the backlog is
// dropped, so the game slows down rather than racing to catch up.
class FrameClock {
  public:
    static constexpr int kMaxCatchUp = 4;
    static constexpr double kEarly = 0.25;  // of a step: how early a refresh may be and still count

    // Frames due at `now`, and the schedule moved past them.
    int due(double now, double step) {
        if (!started_) {
            started_ = true;
            next_ = now;
        }
        int n = 0;
        while (n < kMaxCatchUp && now + kEarly * step >= next_) {
            next_ += step;
            ++n;
        }
        if (now + kEarly * step >= next_) next_ = now + step;  // too far behind: drop the backlog
        return n;
    }
    // The clock reading at which the next frame falls due.
    double nextDue() const { return next_; }

  private:
    double next_ = 0;
    bool started_ = false;
};

}  // namespace tamago
