// JSON persistence of the key-value store.
#include "engine/Prefs.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/Files.h"

namespace tamago {

namespace {
constexpr size_t kMaxPrefsBytes = size_t{1} << 20;
}

Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)) {
    FileReadError error;
    auto bytes = readFileBytes(file_, kMaxPrefsBytes, &error);
    if (!bytes) {
        if (error.kind == FileReadError::Kind::Missing) return;
        // Something is there that cannot be read: run on the defaults and never write over it.
        writable_ = false;
        std::fprintf(stderr,
                     "tamago: cannot read the settings file %s; using the defaults and not saving settings\n",
                     describeReadError(file_, error).c_str());
        return;
    }
    auto doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!doc.is_object()) {
        keepAside(*bytes);
        return;
    }
    for (auto& [k, v] : doc.items())
        if (v.is_number_integer()) values_[k] = v.get<int>();
}

// A file that is not one this store writes is the player's settings all the same: before anything may
// replace it, it is copied to prefs.json.damaged (or .damaged.2 ...), never over an earlier copy; when
// no copy can be made it is left alone and settings are not saved this run. Said once either way.
void Prefs::keepAside(const std::vector<uint8_t>& bytes) {
    std::filesystem::path kept;
    for (int n = 1; n <= 20 && kept.empty(); ++n) {
        std::filesystem::path copy = file_;
        copy += n == 1 ? ".damaged" : ".damaged." + std::to_string(n);
        bool taken = false;
        if (writeNewFile(copy, bytes, &taken, kPrivateFile)) kept = copy;
        if (!taken) break;
    }
    writable_ = !kept.empty();
    std::fprintf(stderr, "tamago: the settings file %s is not one this game writes (not a JSON object); %s\n",
                 file_.string().c_str(),
                 kept.empty()
                     ? "it cannot be copied aside, so it is left as it is and settings are not saved"
                     : ("a copy is kept as " + kept.filename().string() + "; using the defaults").c_str());
}

int Prefs::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool Prefs::setInt(const std::string& key, int value) {
    values_[key] = value;
    return save();
}

bool Prefs::deleteKey(const std::string& key) {
    values_.erase(key);
    return save();
}

bool Prefs::save() const {
    if (file_.empty()) return true;
    if (!writable_) return false;
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values_) doc[k] = v;
    return writeFileAtomically(file_, doc.dump(2) + "\n");
}

}  // namespace tamago
