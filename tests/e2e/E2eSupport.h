// Runs the real `tamago` program in a temporary folder and reads what it leaves behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/common/TempDir.h"

namespace tamago::e2e {

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline RunResult runTamago(const std::vector<std::string>& args, const std::string& envPrefix = "") {
    std::string cmd = envPrefix + " " + shellQuote(std::string(TAMAGO_BINARY_DIR) + "/tamago");
    for (auto& a : args) cmd += " " + shellQuote(a);
    cmd += " 2>&1";
    RunResult r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

using TempFolder = test::TempDir;

// An input-script tap at `frame` on the point (x, y) of the 640 × 1136 reference screen, in the pixels
// of a window `windowWidth` wide (the default window is 540 × 960).
inline std::string tapAt(int frame, float x, float y, int windowWidth = 540) {
    const float s = float(windowWidth) / 640.0f;
    return "at " + std::to_string(frame) + " tap " + std::to_string(int(x * s)) + " " +
           std::to_string(int(y * s)) + "\n";
}

inline std::vector<nlohmann::json> readTrace(const std::string& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// A headless run of `frames` frames with its trace in `dir`/{name}.jsonl and its data folder
// `dir`/{name}-data, `extra` options after; the trace as read back (empty when none was written).
struct TracedRun {
    RunResult result;
    std::vector<nlohmann::json> trace;
};

inline TracedRun runTraced(TempFolder& dir, const std::string& name, int frames,
                           const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--headless",
                                     "--frames",
                                     std::to_string(frames),
                                     "--trace",
                                     dir.str(name + ".jsonl"),
                                     "--data-dir",
                                     dir.str(name + "-data")};
    args.insert(args.end(), extra.begin(), extra.end());
    TracedRun run;
    run.result = runTamago(args);
    run.trace = readTrace(dir.str(name + ".jsonl"));
    return run;
}

}  // namespace tamago::e2e
