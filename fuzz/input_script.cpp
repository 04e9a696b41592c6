// Fuzzes the input-script parser (scripts, recordings and reports come from outside): events come out
// in frame order from frame 1 on, and a failure is one line naming the line.
#include <cstdlib>
#include <string>

#include "engine/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tamago::InputScript script;
    std::string error;
    if (!tamago::InputScript::parse(text, script, error)) {
        if (!error.starts_with("line ") || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    for (size_t i = 0; i < script.events.size(); ++i) {
        if (script.events[i].frame < 1) std::abort();
        if (i > 0 && script.events[i].frame < script.events[i - 1].frame) std::abort();
    }
    return 0;
}
