// JSON-lines writer for the trace.
#include "engine/internal/Trace.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace tamago {

// Gathers named values during a frame and writes them as one line of JSON when the frame ends.
// set() and push() fill fields_ through field(); endFrame() turns it into text for the file and
// the sink, then empties it for the next frame. When open() fails, the earlier stream stays in
// use.
bool Trace::open(const std::string& file) {
    auto out = std::make_unique<std::ofstream>(file, std::ios::trunc);
    if (!*out) return false;
    out_ = std::move(out);
    file_ = file;
    return true;
}

// The first call for a key in a frame settles whether it is a list; on a later call `list` has no
// effect.
Trace::Field& Trace::field(const std::string& key, bool list) {
    for (auto& f : fields_)
        if (f.key == key) return f;
    fields_.push_back({key, {}, list});
    return fields_.back();
}

void Trace::set(const std::string& key, TraceValue value) {
    if (!enabled()) return;
    auto& f = field(key, false);
    // Setting 3 and then 5 in one frame leaves 5, where push() would collect both.
    f.values.assign(1, std::move(value));
}

void Trace::push(const std::string& key, TraceValue value) {
    if (!enabled()) return;
    field(key, true).values.push_back(std::move(value));
}

void Trace::endFrame(uint64_t frame, const std::string& scene, float timeScale) {
    if (!enabled()) return;
    auto toJson = [](const TraceValue& v) {
        return std::visit([](auto& x) { return nlohmann::json(x); }, v);
    };
    nlohmann::ordered_json line;
    line["frame"] = frame;
    line["scene"] = scene;
    line["timeScale"] = timeScale;
    for (auto& f : fields_) {
        if (f.list) {
            auto arr = nlohmann::json::array();
            for (auto& v : f.values) arr.push_back(toJson(v));
            line[f.key] = std::move(arr);
        } else if (!f.values.empty()) {
            line[f.key] = toJson(f.values.front());
        }
    }
    const std::string text = line.dump();
    if (out_) {
        *out_ << text << '\n';
        // Flushed per line, so that a full disk shows at the frame it hits.
        out_->flush();
        if (!*out_) {
            std::fprintf(
                stderr,
                "tamago: cannot write the trace file %s (is the disk full?); the trace stops at frame %llu\n",
                file_.c_str(), static_cast<unsigned long long>(frame));
            // Only the file is dropped: the sink still gets this line and later ones.
            out_.reset();
            writeFailed_ = true;
        }
    }
    if (sink_) sink_(text);
    fields_.clear();
}

}  // namespace tamago
