// Shared helpers of the game tests: temporary folders, a resource folder with its own save keys, an
// independent save decoder, and an engine with the manager's progress components.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/GameManager.h"
#include "tests/common/TempDir.h"

namespace tamago::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline constexpr const char* kPassPhrase = "testpassphrase0123456789x";
inline constexpr const char* kSalt = "saltforthetests123456";

using test::TempDir;

inline void writeFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeSettings(const fs::path& resourceRoot) {
    const std::string json =
        std::string("{\"save\": {\"passPhrase\": \"") + kPassPhrase + "\", \"salt\": \"" + kSalt + "\"}}";
    writeFile(resourceRoot / "settings/build.json", Bytes(json.begin(), json.end()));
}

// AES-128-CBC without padding, key and IV from PBKDF2-HMAC-SHA1 (1000 rounds) of the test keys;
// written against OpenSSL directly so the file format is checked, not just a round trip.
inline Bytes aes(const Bytes& in, bool encrypt) {
    uint8_t derived[32];
    PKCS5_PBKDF2_HMAC(kPassPhrase, 25, reinterpret_cast<const unsigned char*>(kSalt), 21, 1000, EVP_sha1(),
                      32, derived);
    Bytes out(in.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n1 = 0, n2 = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, derived, derived + 16, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, out.data(), &n1, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

inline void putWord(Bytes& plain, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) plain[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// An engine over a temporary resource folder (with save keys) and data folder, holding the manager
// object with GameManager and GameDataManager, as the first scene does.
class ManagerFixture : public ::testing::Test {
  protected:
    fs::path resources() const { return tmp_.path() / "res"; }
    fs::path data() const { return tmp_.path() / "data"; }
    fs::path saveFile() const { return data() / "savedataa.sav"; }

    void SetUp() override { writeSettings(resources()); }

    // Creates the engine and the manager object and steps one frame (creation and start-up).
    void start(SystemLanguage language = SystemLanguage::Japanese, fs::path dataDir = {}) {
        engine_.reset();  // the previous run ends before the next begins
        GameDataManager::BeginNewRun();
        EngineConfig config{resources(), dataDir.empty() ? data() : dataDir};
        config.language = language;
        engine_ = std::make_unique<Engine>(config, nullptr);
        SceneObject& manager = engine_->createObject("ManagerObject");
        gameManager_ = &manager.add<GameManager>();
        store_ = &manager.add<GameDataManager>();
        engine_->runFrame();
    }

    Bytes savedPlain() const { return aes(readFile(saveFile()), false); }
    void writeSavedPlain(const Bytes& plain) { writeFile(saveFile(), aes(plain, true)); }

    Engine& engine() { return *engine_; }
    GameDataManager& store() { return *store_; }
    GameManager& gameManager() { return *gameManager_; }

  private:
    TempDir tmp_;
    std::unique_ptr<Engine> engine_;
    GameManager* gameManager_ = nullptr;
    GameDataManager* store_ = nullptr;
};

}  // namespace tamago::testing
