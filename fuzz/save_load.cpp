// Fuzzes the save load sequence over a file's bytes: placed in the record, decrypted, parsed; what it
// yields must survive a save and a second load unchanged. Uses the project's own build settings.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lib/core/QabLib_SaveRecord.h"

namespace {

const tamago::QabSaveKeySettings& keys() {
    static const tamago::QabSaveKeySettings k = [] {
        std::ifstream in(TAMAGO_SOURCE_DIR "/assets/" + std::string(tamago::kQabSettingsPath));
        std::ostringstream text;
        text << in.rdbuf();
        return tamago::parseSaveKeySettings(in ? std::optional(text.str()) : std::nullopt);
    }();
    return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto record = tamago::decodeSaveFile(keys(), std::span<const uint8_t>(data, size));
    const auto file = tamago::encodeSaveFile(keys(), record);
    if (file.size() != tamago::QabSaveRecord::SIZE) std::abort();
    const auto again = tamago::decodeSaveFile(keys(), file);
    if (again.score != record.score || again.flags != record.flags) std::abort();
    return 0;
}
