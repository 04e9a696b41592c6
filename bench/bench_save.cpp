// The save file's costs on the game's own path: the progress store's Save (record built, encrypted
// and written atomically) and Load (read, decrypted, parsed), each with its own key derivation, and
// the library codec under both alone, without the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "engine/Engine.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/GameManager.h"
#include "lib/core/QabLib_SaveRecord.h"

namespace {

// An engine with the manager object's two progress components, as the first scene holds them.
struct SaveBench {
    SaveBench()
        : dir(std::filesystem::temp_directory_path() /
              ("bench-save-" + std::to_string(std::random_device{}()))) {
        tamago::GameDataManager::BeginNewRun();
        engine = std::make_unique<tamago::Engine>(tamago::EngineConfig{TAMAGO_RESOURCES_DIR, dir}, nullptr);
        tamago::SceneObject& manager = engine->createObject("ManagerObject");
        gameManager = &manager.add<tamago::GameManager>();
        store = &manager.add<tamago::GameDataManager>();
        engine->runFrame();
        store->SetGameScore(1234);
        store->onEggGetFlag(0);
        store->onEggGetFlag(41);
    }
    ~SaveBench() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path dir;
    std::unique_ptr<tamago::Engine> engine;
    tamago::GameManager* gameManager = nullptr;
    tamago::GameDataManager* store = nullptr;
};

void BM_SaveEncryptWrite(benchmark::State& state) {
    SaveBench b;
    for (auto _ : state)
        if (!b.store->Save()) state.SkipWithError("save failed");
}

void BM_LoadReadDecrypt(benchmark::State& state) {
    SaveBench b;
    b.store->Save();
    for (auto _ : state)
        if (!b.store->Load()) state.SkipWithError("load failed");
    if (tamago::GameDataManager::gdMaxScore != 1234) state.SkipWithError("record did not round-trip");
}

void BM_SaveThenLoad(benchmark::State& state) {
    SaveBench b;
    for (auto _ : state)
        if (!b.store->Save() || !b.store->Load()) state.SkipWithError("save or load failed");
}

// The codec alone: what every save and load spends besides the file system.
void BM_CodecEncodeDecode(benchmark::State& state) {
    SaveBench b;
    tamago::QabSaveRecord record;
    record.score = 1234;
    tamago::QabLib_GSystem& sys = *b.gameManager->gSys;
    for (auto _ : state) {
        auto back = tamago::decodeSaveFile(sys, tamago::encodeSaveFile(sys, record));
        benchmark::DoNotOptimize(back);
    }
}

}  // namespace

BENCHMARK(BM_SaveEncryptWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadReadDecrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveThenLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CodecEncodeDecode)->Unit(benchmark::kMicrosecond);
