// The per-frame trace: one JSON line per frame with the scene, the time scale and any values that
// components add. Free when no trace is written: `set` and `push` return at once.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tamago {

using TraceValue = std::variant<bool, int64_t, double, std::string>;

class Trace {
  public:
    bool enabled() const { return out_ != nullptr || sink_ != nullptr; }
    // Starts writing to `file`; answers false when it cannot be opened.
    bool open(const std::string& file);
    // Also hands each finished line (without its newline) to `sink`, with or without a file.
    void setSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

    // Sets a named value of the current frame's record (the last value set wins).
    void set(const std::string& key, TraceValue value);
    void set(const std::string& key, int value) { set(key, TraceValue(int64_t{value})); }
    void set(const std::string& key, float value) { set(key, TraceValue(double{value})); }
    void set(const std::string& key, const char* value) { set(key, TraceValue(std::string(value))); }
    // Appends to a named list of the current frame's record (sounds started, scenes loaded, ...).
    void push(const std::string& key, TraceValue value);

    // Writes the record of frame `frame` and starts a new one.
    void endFrame(uint64_t frame, const std::string& scene, float timeScale);
    // Whether the file stopped taking lines (a full disk): said once on stderr as it happens, the file
    // is given up, and the program ends with a failure.
    bool writeFailed() const { return writeFailed_; }

  private:
    struct Field {
        std::string key;
        std::vector<TraceValue> values;
        bool list = false;
    };
    Field& field(const std::string& key, bool list);

    std::unique_ptr<std::ofstream> out_;
    std::string file_;
    bool writeFailed_ = false;
    std::function<void(const std::string&)> sink_;
    std::vector<Field> fields_;
};

}  // namespace tamago
