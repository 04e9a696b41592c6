// Data files in the persistent data folder: "<dataDir>/<name>.sav", replaced whole and atomically.
#include <algorithm>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "lib/core/QabLib_GSystem.h"

namespace tamago {

namespace {

// Far above any data file the library writes; a larger one is not read.
constexpr size_t kMaxDataFileBytes = size_t{1} << 20;

std::filesystem::path dataPath(const Engine& engine, std::string_view fileName) {
    return engine.dataDir() / (std::string(fileName) + ".sav");
}

}  // namespace

bool QabLib_GSystem::SaveDataFile(std::string_view fileName, std::span<const uint8_t> buffer) {
    return SaveDataFileSafe(fileName, buffer, false);
}

// Always flushed to disk before the rename, whatever `flashFlag` says: a save must never be left
// truncated by a crash or a full disk. Readable by the user alone.
bool QabLib_GSystem::SaveDataFileSafe(std::string_view fileName, std::span<const uint8_t> buffer, bool) {
    std::error_code ec;
    std::filesystem::create_directories(engine_.dataDir(), ec);
    return writeFileAtomically(dataPath(engine_, fileName), buffer, kPrivateFile);  // the player's own
}

bool QabLib_GSystem::LoadDataFile(std::string_view fileName, std::span<uint8_t> buffer, bool doCreate) {
    if (auto bytes = readDataFile(fileName)) {
        std::copy_n(bytes->begin(), std::min(bytes->size(), buffer.size()), buffer.begin());
        return true;
    }
    if (!doCreate) return false;
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    return SaveDataFileSafe(fileName, buffer, false);
}

std::optional<QabBytes> QabLib_GSystem::readDataFile(std::string_view fileName, std::string* why,
                                                     bool* tooLarge) const {
    const std::filesystem::path path = dataPath(engine_, fileName);
    FileReadError error;
    auto bytes = readFileBytes(path, kMaxDataFileBytes, &error);
    if (!bytes && why) *why = describeReadError(path, error);
    if (tooLarge) *tooLarge = !bytes && error.kind == FileReadError::Kind::TooLarge;
    return bytes;
}

bool QabLib_GSystem::CheckDataFile(std::string_view fileName) const {
    std::error_code ec;
    return std::filesystem::exists(dataPath(engine_, fileName), ec);
}

}  // namespace tamago
