// Fuzzes the game's own save load: any bytes as savedataa.sav, read by the progress store's Load (the
// bounded file read, the shared codec, the damage check and the copy aside), then saved and loaded
// again. The score stays in range, a damaged file is kept aside byte for byte, and what was loaded
// survives a save and a second load unchanged.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "game/progress/EggDishFlags.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/GameManager.h"

namespace {

namespace fs = std::filesystem;

struct Game {
    Game() {
        // Throwaway files (scripts/fuzz-smoke points TMPDIR at a memory file system it removes after):
        // nothing is flushed to disk, which would otherwise cap the run at a few dozen inputs a second.
        tamago::setFlushToDisk(false);
        root = fs::temp_directory_path() / ("fuzz-save-" + std::to_string(::getpid()));
        fs::create_directories(root / "res/settings");
        std::ofstream(root / "res/settings/build.json")
            << R"({"save": {"passPhrase": "fuzzpassphrase0123456789x", "salt": "saltforthefuzzer12345"}})";
        tamago::GameDataManager::printNotices = false;
        tamago::GameDataManager::BeginNewRun();
        engine = std::make_unique<tamago::Engine>(tamago::EngineConfig{root / "res", root / "data"}, nullptr);
        tamago::SceneObject& manager = engine->createObject("ManagerObject");
        manager.add<tamago::GameManager>();
        store = &manager.add<tamago::GameDataManager>();
        engine->runFrame();  // start-up: the lock, then the first load creates the file
        if (!store->holdsDataFolder()) std::abort();
    }
    ~Game() {
        engine.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path file() const { return tamago::GameDataManager::saveFilePath(*engine); }

    fs::path root;
    std::unique_ptr<tamago::Engine> engine;
    tamago::GameDataManager* store = nullptr;
};

std::vector<bool> dishes(const tamago::GameDataManager& store) {
    std::vector<bool> out;
    for (int d = 0; d < tamago::kEggDishCount; ++d) out.push_back(store.checkEggGetFlag(d));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game game;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(game.file().parent_path(), ec))
        if (entry.path() != game.file()) fs::remove_all(entry.path(), ec);
    const std::vector<uint8_t> bytes(data, data + size);
    if (!tamago::writeFileAtomically(game.file(), bytes)) std::abort();

    if (!game.store->Load()) std::abort();
    const int32_t score = tamago::GameDataManager::gdMaxScore;
    if (score < 0 || score > tamago::GameDataManager::DEF_SCORE_MAX) std::abort();
    if (tamago::readFileBytes(game.file()) != bytes) std::abort();  // a load writes nothing over it
    fs::path copy = game.file();
    copy += ".damaged";
    const bool copied = fs::exists(copy);
    if (copied && tamago::readFileBytes(copy) != bytes) std::abort();
    if (size != static_cast<size_t>(tamago::GameDataManager::SAVE_SIZE) && !copied) std::abort();
    if (!game.store->savesRefusedBecause().empty()) std::abort();

    const auto flags = dishes(*game.store);
    if (!game.store->Save()) std::abort();
    tamago::GameDataManager::gdMaxScore = -1;
    if (!game.store->Load()) std::abort();
    if (tamago::GameDataManager::gdMaxScore != score || dishes(*game.store) != flags) std::abort();
    fs::remove(copy, ec);
    game.store->Load();
    if (fs::exists(copy)) std::abort();  // what a save writes is never damaged
    return 0;
}
