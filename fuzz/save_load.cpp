// Fuzzes the save codec over a file's bytes (placed in the record, decrypted, checked, parsed): a
// genuine file re-encodes to itself, what any file yields survives a save and a second load unchanged,
// and what a save writes is genuine. Uses the project's own build settings.
#include <algorithm>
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
    const std::span<const uint8_t> input(data, size);
    const auto reading = tamago::readSaveFileBytes(keys(), input);
    if (reading.damaged == reading.why.empty()) std::abort();
    if (size != tamago::QabSaveRecord::SIZE && !reading.damaged) std::abort();
    if (!reading.vouchesForAll && !reading.damaged) std::abort();
    const auto file = tamago::encodeSaveFile(keys(), reading.record);
    if (file.size() != tamago::QabSaveRecord::SIZE) std::abort();
    // A genuine file is exactly what a save of its record writes.
    if (!reading.damaged && !std::equal(file.begin(), file.end(), input.begin(), input.end())) std::abort();
    const auto again = tamago::readSaveFileBytes(keys(), file);
    if (again.damaged || again.record.score != reading.record.score ||
        again.record.flags != reading.record.flags)
        std::abort();
    return 0;
}
