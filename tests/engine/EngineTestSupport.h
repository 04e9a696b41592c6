// Shared fixture pieces for engine tests: a temporary resource folder with scene files written by
// the test, and an engine over it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "samples/engine/Probe.h"
#include "samples/engine/SampleKinds.h"
#include "tests/common/TempDir.h"

namespace tamago::test {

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
