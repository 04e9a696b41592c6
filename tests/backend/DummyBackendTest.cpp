// The whole program (app/main.cpp's runTamago) on the dummy backend, the smallest that fills
// platform/backend/Backend.h and nothing else: the seeded bot round of the pinned round fingerprint
// (tests/e2e/RoundFingerprint.cmake) traces the same bytes on it as on the desktop's headless backend.
#include <gtest/gtest.h>
#include <mbedtls/sha256.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Program.h"
#include "tests/common/TempDir.h"

namespace tamago {
namespace {

int run(std::vector<std::string> args) {
    args.insert(args.begin(), "tamago");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return runTamago(int(args.size()), argv.data());
}

std::string sha256Hex(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned char digest[32];
    mbedtls_sha256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest, 0);
    std::string hex;
    for (unsigned char b : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

std::string pinnedFingerprint() {
    std::ifstream in(std::string(TAMAGO_SOURCE_DIR) + "/tests/e2e/round-fingerprint.txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') return line;
    return {};
}

TEST(DummyBackend, PlaysThePinnedSeededRoundAsTheDesktopDoes) {
    test::TempDir dir;
    ASSERT_EQ(run({"--headless", "--scene", "game_main", "--seed", "5", "--frames", "1500", "--bot",
                   "rounds=1", "--resources", TAMAGO_RESOURCES_DIR, "--trace", dir.str("t.jsonl"),
                   "--data-dir", dir.str("data")}),
              0);
    EXPECT_EQ(sha256Hex(dir.str("t.jsonl")), pinnedFingerprint());
}

}  // namespace
}  // namespace tamago
