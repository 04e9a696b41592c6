// Writes the finished frame as DIR/frame_000123.png every K frames and/or at listed frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "engine/Engine.h"

namespace tamago {

class ScreenshotWriter : public EngineSystem {
  public:
    ScreenshotWriter(std::filesystem::path dir, int every, std::set<uint64_t> at)
        : dir_(std::move(dir)), every_(every), at_(std::move(at)) {}

    bool wanted(uint64_t frame) const {
        return (every_ > 0 && frame % uint64_t(every_) == 0) || at_.count(frame);
    }
    static std::string fileName(uint64_t frame);
    void afterFrame(Engine& engine) override;
    // Files that could not be written, so the run can report them.
    int failures() const { return failures_; }

  private:
    std::filesystem::path dir_;
    int every_;
    std::set<uint64_t> at_;
    int failures_ = 0;
};

}  // namespace tamago
