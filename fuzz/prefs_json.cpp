// Fuzzes the settings file (prefs.json): any bytes in its place are read without harm; what is not a
// JSON object of the store's own is kept aside byte for byte; a change is written through and read
// back, with every other value the file held kept.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Files.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Throwaway files on scripts/fuzz-smoke's memory file system: nothing is flushed to disk.
    static const fs::path folder = [] {
        tamago::setFlushToDisk(false);
        fs::path f = fs::temp_directory_path() / ("fuzz-prefs-" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
    const fs::path file = folder / "prefs.json";
    const std::vector<uint8_t> bytes(data, data + size);
    if (!tamago::writeFileAtomically(file, bytes)) std::abort();

    tamago::Prefs prefs(file);
    const int before = prefs.getInt("SeVolume", -12345);
    fs::path copy = file;
    copy += ".damaged";
    if (fs::exists(copy) && tamago::readFileBytes(copy) != bytes) std::abort();
    if (!prefs.setInt("BgmVolume", 42)) std::abort();
    tamago::Prefs again(file);
    if (again.getInt("BgmVolume") != 42 || again.getInt("SeVolume", -12345) != before) std::abort();
    return 0;
}
