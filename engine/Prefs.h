// The persistent key-value store of integers (prefs.json in the data folder).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tamago {

class Prefs {
  public:
    Prefs() = default;
    // Reads the store from `file`; a missing or unreadable file starts empty. A path that holds something
    // unreadable (a folder, a pipe, a huge file) is reported once on stderr and never written over; a
    // file that is not a JSON object is copied aside (prefs.json.damaged) and reported once.
    explicit Prefs(std::filesystem::path file);

    int getInt(const std::string& key, int fallback = 0) const;
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    // Each change is written through at once (atomically); answers false when the write failed,
    // in which case the value still holds for this run and the old file stays intact.
    bool setInt(const std::string& key, int value);
    bool deleteKey(const std::string& key);
    bool save() const;
    const std::filesystem::path& file() const { return file_; }

  private:
    void keepAside(const std::vector<uint8_t>& bytes);

    std::filesystem::path file_;
    std::map<std::string, int> values_;
    bool writable_ = true;
};

}  // namespace tamago
