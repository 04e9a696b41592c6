// The save file's two paths through the system object: build, encrypt and write 8192 bytes; read,
// decrypt and parse them (each with its own key derivation, as the game does).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_SaveRecord.h"
#include "platform/engine/Engine.h"

namespace {

struct SaveBench {
    SaveBench()
        : dir(std::filesystem::temp_directory_path() /
              ("bench-save-" + std::to_string(std::random_device{}()))),
          engine(tamago::EngineConfig{TAMAGO_RESOURCES_DIR, dir}, nullptr),
          gs(engine) {
        record.score = 1234;
        tamago::QabLib_GSystem::flagOn(record.flags, 100);
        tamago::QabLib_GSystem::flagOn(record.flags, 141);
    }
    ~SaveBench() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void save() {
        const auto plain = tamago::buildSaveRecord(record);
        if (!gs.SaveDataFile("savedataa", gs.bytesToAESEncodeBytes(plain, true)))
            throw std::runtime_error("save failed");
    }
    tamago::QabSaveRecord load() {
        tamago::QabBytes buffer(tamago::QabSaveRecord::SIZE, 0);
        if (!gs.LoadDataFile("savedataa", buffer, false)) throw std::runtime_error("load failed");
        return tamago::parseSaveRecord(gs.bytesToAESEncodeBytes(buffer, false));
    }

    std::filesystem::path dir;
    tamago::Engine engine;
    tamago::QabLib_GSystem gs;
    tamago::QabSaveRecord record;
};

void BM_SaveEncryptWrite(benchmark::State& state) {
    SaveBench b;
    for (auto _ : state) b.save();
}

void BM_LoadReadDecrypt(benchmark::State& state) {
    SaveBench b;
    b.save();
    for (auto _ : state) {
        auto record = b.load();
        benchmark::DoNotOptimize(record);
    }
    if (b.load().score != 1234) state.SkipWithError("record did not round-trip");
}

void BM_SaveThenLoad(benchmark::State& state) {
    SaveBench b;
    for (auto _ : state) {
        b.save();
        auto record = b.load();
        benchmark::DoNotOptimize(record);
    }
}

}  // namespace

BENCHMARK(BM_SaveEncryptWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadReadDecrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveThenLoad)->Unit(benchmark::kMicrosecond);
