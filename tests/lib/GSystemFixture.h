// A system object over a temporary resource folder (with test build settings) and data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "lib/core/QabLib_GSystem.h"
#include "tests/common/TempDir.h"

namespace tamago::test {

// Values used only by these tests; the game's own come from assets/settings/build.json.
inline constexpr const char* kTestPassPhrase = "testpassphrase0123456789x";
inline constexpr const char* kTestSalt = "testsalt0123456789abc";

// Every test gets its own folders, engine and system object, so files written by one are not seen
// by another.
class GSystemTest : public ::testing::Test {
  protected:
    // The folders come first because the settings are written into one of them, and the settings
    // come before the engine and system object, so they are in place when those are built.
    void SetUp() override {
        std::filesystem::create_directories(resources() / "settings");
        std::filesystem::create_directories(resources() / "bin");
        writeSettings(std::string(R"({"save": {"passPhrase": ")") + kTestPassPhrase + R"(", "salt": ")" +
                      kTestSalt + R"("}})");
        engine_ = std::make_unique<Engine>(EngineConfig{resources(), dataDir()}, nullptr);
        gs_ = std::make_unique<QabLib_GSystem>(*engine_);
    }
    void TearDown() override {
        // The reverse of the order in SetUp, as the system object is built on the engine.
        gs_.reset();
        engine_.reset();
    }

    std::filesystem::path resources() const { return root_ / "resources"; }
    std::filesystem::path dataDir() const { return root_ / "data"; }
    void writeSettings(const std::string& text) {
        ASSERT_TRUE(writeFileAtomically(resources() / "settings" / "build.json", text));
    }
    // Creates missing parent folders, so the path may name a new subfolder.
    void writeResource(const std::string& path, std::span<const uint8_t> bytes) {
        std::filesystem::create_directories((resources() / path).parent_path());
        ASSERT_TRUE(writeFileAtomically(resources() / path, bytes));
    }

    QabLib_GSystem& gs() { return *gs_; }
    Engine& engine() { return *engine_; }

    // Must stay above root_, which is initialised from it.
    TempDir tmp_;
    const std::filesystem::path root_ = tmp_.path();
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<QabLib_GSystem> gs_;
};

}  // namespace tamago::test
