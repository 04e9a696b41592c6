// Shared fixture pieces for engine tests: a temporary resource folder with scene files written by
// the test, and an engine over it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessPlatform.h"
#include "platform/engine/Probe.h"

namespace tamago::test {

class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("tamago-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& rel, const std::string& text) const {
        auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path path_;
};

// An engine without a platform over a temporary resource folder, with the probe kinds registered.
struct EngineFixture {
    TempDir res, data;
    std::unique_ptr<Engine> engine;

    EngineFixture() { reset(); }
    void reset() {
        engine.reset();
        engine = std::make_unique<Engine>(EngineConfig{res.path(), data.path()}, nullptr);
        registerProbeKinds(engine->registry());
        ProbeLog::entries().clear();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame();
    }
};

}  // namespace tamago::test
