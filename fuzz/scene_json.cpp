// Fuzzes scene files: any bytes parsed as a scene with every kind the program registers give either
// a whole object tree or one message naming the file, never a crash or a sanitizer report. Sprites
// decode through a stand-in codec that reads the PNG header only, so rects meet real picture sizes.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Kinds.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/SceneLoader.h"

namespace {

namespace fs = std::filesystem;

// A blank picture of the size its header declares, up to 64 a side.
class HeaderCodec final : public tamago::ImageCodec {
  public:
    std::optional<tamago::Image> decode(std::span<const uint8_t> bytes) override {
        if (!tamago::pictureHeaderProblem(bytes).empty()) return std::nullopt;
        const int w = bytes[18] << 8 | bytes[19], h = bytes[22] << 8 | bytes[23];
        if (w > 64 || h > 64) return std::nullopt;
        return tamago::Image::blank(w, h);
    }
    std::optional<std::vector<uint8_t>> encodePng(const tamago::Image&) override { return std::nullopt; }
};

void writePngHeader(const fs::path& path, int w, int h) {
    const uint8_t header[24] = {0x89,
                                'P',
                                'N',
                                'G',
                                0x0D,
                                0x0A,
                                0x1A,
                                0x0A,
                                0,
                                0,
                                0,
                                13,
                                'I',
                                'H',
                                'D',
                                'R',
                                0,
                                0,
                                uint8_t(w >> 8),
                                uint8_t(w),
                                0,
                                0,
                                uint8_t(h >> 8),
                                uint8_t(h)};
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
}

struct Fixture {
    Fixture() {
        root = fs::temp_directory_path() / ("fuzz-scene-" + std::to_string(::getpid()));
        writePngHeader(root / "res/p.png", 32, 16);
        writePngHeader(root / "res/big.png", 60000, 60000);
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    HeaderCodec codec;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    // A fresh engine each time: its asset cache would otherwise grow with every input.
    tamago::Engine engine(tamago::EngineConfig{fixture.root / "res", fixture.root / "data"}, nullptr);
    engine.graphics().setFallbackCodec(&fixture.codec);
    tamago::registerAllKinds(engine.registry());
    const auto loaded = tamago::SceneLoader::parseScene(
        engine, "scenes/fuzz.json", std::string(reinterpret_cast<const char*>(data), size));
    if (!loaded.error.empty() && !loaded.roots.empty()) std::abort();
    if (!loaded.error.empty() && loaded.error.find("scenes/fuzz.json") == std::string::npos) std::abort();
    return 0;
}
