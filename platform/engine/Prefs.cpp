// JSON persistence of the key-value store.
#include "platform/engine/Prefs.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/engine/Files.h"

namespace tamago {

namespace {
// Keeps integer settings in a map and mirrors them in a JSON file of limited size. The constructor
// loads the file once, lookups are answered from the map, and each change rewrites the whole file
// through save.
constexpr size_t kMaxPrefsBytes = size_t{1} << 20;
}

Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)) {
    FileReadError error;
    auto bytes = readFileBytes(file_, kMaxPrefsBytes, &error);
    if (!bytes) {
        // A missing file is the normal first start, so saving stays enabled.
        if (error.kind == FileReadError::Kind::Missing) return;
        // Something is there that cannot be read: run on the defaults and never write over it.
        writable_ = false;
        std::fprintf(stderr,
                     "tamago: cannot read the settings file %s; using the defaults and not saving settings\n",
                     describeReadError(file_, error).c_str());
        return;
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, which then
    // fails the object test.
    auto doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!doc.is_object()) return;
    for (auto& [k, v] : doc.items())
        if (v.is_number_integer()) values_[k] = v.get<int>();
}

int Prefs::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool Prefs::setInt(const std::string& key, int value) {
    // The map changes first, so the new value holds for this run even when saving answers false.
    values_[key] = value;
    return save();
}

bool Prefs::deleteKey(const std::string& key) {
    values_.erase(key);
    return save();
}

bool Prefs::save() const {
    // An empty path means a store in memory only, which counts as saved.
    if (file_.empty()) return true;
    if (!writable_) return false;
    std::error_code ec;
    // An error here is not examined, because the write below fails if the folder is absent.
    std::filesystem::create_directories(file_.parent_path(), ec);
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values_) doc[k] = v;
    return writeFileAtomically(file_, doc.dump(2) + "\n");
}

}  // namespace tamago
