// evasm: assembles event scripts (text) into event files, and prints event files back as text.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tools/evasm/src/Evasm.h"

namespace {

// Drives the assembler and the disassembler from the command line. main tries its modes in turn,
// -d, --check and then plain assembly, and prints the usage when none fits. Files go through
// readAll and writeAll as raw bytes, and both assembling modes share assembleFile, which also
// prints the diagnostics. The exit status is 0 for success, 1 for a failed read, write, assembly
// or check, and 2 for wrong arguments.
constexpr const char* kUsage =
    "usage: evasm SOURCE.evs OUTPUT.ev     assemble a script (and write its line map OUTPUT.ev.map)\n"
    "       evasm -d FILE.ev [OUTPUT.evs]  print an event file as a script\n"
    "       evasm --check SOURCE.evs       assemble, print back, assemble again: the bytes must match\n";

bool readAll(const std::string& path, std::string& out) {
    // Binary mode keeps line ends and zero bytes as they are, which event files need.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Written beside the target and renamed over it, so a failed run never leaves half a file.
bool writeAll(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".tmp";
    {
        // The inner block ends the stream's life, so the file is closed before it is renamed.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    // With an error code to fill, rename reports failure through it instead of throwing.
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

int assembleFile(const std::string& src, tamago::evasm::AssembleResult& result) {
    std::string text;
    if (!readAll(src, text)) {
        std::cerr << "evasm: cannot read " << src << "\n";
        return 1;
    }
    tamago::evasm::AssembleOptions options;
    options.fileName = src;
    // A file that cannot be read becomes nullopt, which the assembler reports at the .include line
    // that asked for it.
    options.readFile = [](const std::string& path) -> std::optional<std::string> {
        std::string t;
        if (!readAll(path, t)) return std::nullopt;
        return t;
    };
    result = tamago::evasm::assemble(text, options);
    for (const auto& w : result.warnings) std::cerr << w.text() << "\n";
    if (result.error) {
        std::cerr << result.error->text() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "-d") {
        std::string bytes;
        if (!readAll(args[1], bytes)) {
            std::cerr << "evasm: cannot read " << args[1] << "\n";
            return 1;
        }
        const auto result = tamago::evasm::disassemble(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        if (!result.error.empty()) {
            std::cerr << args[1] << ": " << result.error << "\n";
            return 1;
        }
        if (args.size() == 3) return writeAll(args[2], result.text) ? 0 : 1;
        std::cout << result.text;
        return 0;
    }
    if (args.size() == 2 && args[0] == "--check") {
        tamago::evasm::AssembleResult first;
        if (assembleFile(args[1], first)) return 1;
        const auto printed = tamago::evasm::disassemble(first.bytes);
        // Assembled with no source file behind it, so the printed script has to stand on its own.
        // The errors of both steps are tested together below.
        const auto second = tamago::evasm::assemble(printed.text);
        if (!printed.error.empty() || second.error || second.bytes != first.bytes) {
            std::cerr << args[1] << ": does not survive a round trip\n";
            return 1;
        }
        return 0;
    }
    // A first argument that starts with '-' and matched no mode above goes on to the usage text
    // instead of being taken as a file name.
    if (args.size() == 2 && args[0][0] != '-') {
        tamago::evasm::AssembleResult result;
        if (assembleFile(args[0], result)) return 1;
        // The line map beside the file lets the interpreter name the source line of a script error.
        if (!writeAll(args[1], std::string(result.bytes.begin(), result.bytes.end())) ||
            !writeAll(args[1] + ".map", result.lineMap)) {
            std::cerr << "evasm: cannot write " << args[1] << "\n";
            return 1;
        }
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}
