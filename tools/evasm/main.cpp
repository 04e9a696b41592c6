// evasm: assembles event scripts (text) into event files, and prints event files back as text.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tools/evasm/src/Evasm.h"

namespace {

// An option takes effect only when it stands before the mode or the source, since main strips
// options from the front and then looks at what is left.
constexpr const char* kUsage =
    "usage: evasm SOURCE.evs OUTPUT.ev     assemble a script (and write its line map OUTPUT.ev.map)\n"
    "       evasm -d FILE.ev [OUTPUT.evs]  print an event file as a script\n"
    "       evasm --check SOURCE.evs       assemble, print back, assemble again: the bytes must match\n"
    "       evasm --pack-characters DIR OUT.json   check a folder of character files, write their list\n"
    "options before SOURCE:  --characters DIR   the story's character files (names, expressions)\n"
    "                        --resources DIR    the built resources the script may name\n"
    "                        --depfile FILE     write the files read (for the build)\n"
    "                        --window RxC       the message window: rows, full-width characters a row\n";

// Zero or empty means the option was not given. An empty resources path switches off the resource
// checks, and zero rows leave message length unchecked until the script sets the rows itself.
struct Settings {
    std::string characters, resources, depfile;
    int rows = 0, columns = 0;
};

// Reads the bytes unchanged, in binary mode, because event files pass through here as well as
// scripts. Returns false only when the file cannot be opened; an empty file succeeds with empty
// text.
bool readAll(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Written beside the target and renamed over it, so a failed run never leaves half a file.
bool writeAll(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".tmp";
    {
        // The inner scope closes the stream, which flushes it, before the rename below moves the
        // finished file into place.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

// Returns a process exit code: 0, or 1 once the reason has been printed. Warnings go to stderr and
// do not change the code.
int assembleFile(const std::string& src, const Settings& settings, tamago::evasm::AssembleResult& result) {
    std::string text;
    if (!readAll(src, text)) {
        std::cerr << "evasm: cannot read " << src << "\n";
        return 1;
    }
    tamago::evasm::AssembleOptions options;
    // The name heads the messages and is also the base that relative includes are resolved
    // against.
    options.fileName = src;
    // An empty optional, rather than a message here, lets the assembler report the failure at the
    // line of the include.
    options.readFile = [](const std::string& path) -> std::optional<std::string> {
        std::string t;
        if (!readAll(path, t)) return std::nullopt;
        return t;
    };
    std::string error;
    auto characters = tamago::evasm::loadCharacterFolder(settings.characters, error);
    if (!characters) {
        std::cerr << error << "\n";
        return 1;
    }
    options.characters = std::move(*characters);
    // Left unset without --resources; the assembler then accepts any picture or music name.
    if (!settings.resources.empty()) options.resourceExists = tamago::evasm::resourcesIn(settings.resources);
    options.windowRows = settings.rows;
    options.windowColumns = settings.columns;
    result = tamago::evasm::assemble(text, options);
    for (const auto& w : result.warnings) std::cerr << w.text() << "\n";
    if (result.error) {
        std::cerr << result.error->text() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

// Exit codes are 0 for success, 1 for a failed read, write, assembly or check, and 2 for a wrong
// command line. The mode is picked by the argument count and the first remaining argument.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Settings settings;
    // The options that tell what a script may name come first.
    while (args.size() >= 2 && (args[0] == "--characters" || args[0] == "--resources" ||
                                args[0] == "--depfile" || args[0] == "--window")) {
        if (args[0] == "--window") {
            // For 3x16 both numbers are read, giving rows 3 and columns 16. A result other than 2
            // means the text did not have that form.
            if (std::sscanf(args[1].c_str(), "%dx%d", &settings.rows, &settings.columns) != 2 ||
                settings.rows < 1 || settings.columns < 1) {
                std::cerr << "evasm: --window expects ROWSxCOLUMNS, such as 3x16\n";
                return 2;
            }
        } else {
            (args[0] == "--characters"  ? settings.characters
             : args[0] == "--resources" ? settings.resources
                                        : settings.depfile) = args[1];
        }
        // Dropping the option and its value brings the next word to args[0], so options may come
        // in any order and the last of a repeated one wins.
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() == 3 && args[0] == "--pack-characters") {
        std::string error;
        const auto packed = tamago::evasm::packCharacterFolder(args[1], error);
        if (!packed) {
            std::cerr << error << "\n";
            return 1;
        }
        // Every picture a character names must be built.
        if (!settings.resources.empty()) {
            const auto exists = tamago::evasm::resourcesIn(settings.resources);
            const auto characters = tamago::evasm::loadCharacterFolder(args[1], error);
            for (const auto& c : characters ? *characters : std::vector<tamago::StoryCharacter>{}) {
                // The base picture and every eye and mouth picture are looked up; the first one
                // missing ends the run before the list is written.
                std::vector<std::string> pictures = {c.base};
                pictures.insert(pictures.end(), c.eyes.pictures.begin(), c.eyes.pictures.end());
                pictures.insert(pictures.end(), c.mouth.pictures.begin(), c.mouth.pictures.end());
                for (const auto& p : pictures)
                    if (!exists("picture", p)) {
                        std::cerr << args[1] << "/" << c.name << ".json: no picture '" << p
                                  << "' among the built resources (texture/" << p << ".png)\n";
                        return 1;
                    }
            }
        }
        return writeAll(args[2], *packed) ? 0 : 1;
    }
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
        if (assembleFile(args[1], settings, first)) return 1;
        const auto printed = tamago::evasm::disassemble(first.bytes);
        // No options are passed the second time: the printed script comes from the bytes, where
        // character names are already numbers, so it needs neither the character files nor the
        // resources.
        const auto second = tamago::evasm::assemble(printed.text);
        if (!printed.error.empty() || second.error || second.bytes != first.bytes) {
            std::cerr << args[1] << ": does not survive a round trip\n";
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0][0] != '-') {
        tamago::evasm::AssembleResult result;
        if (assembleFile(args[0], settings, result)) return 1;
        // The line map beside the file lets the interpreter name the source line of a script error.
        if (!writeAll(args[1], std::string(result.bytes.begin(), result.bytes.end())) ||
            !writeAll(args[1] + ".map", result.lineMap)) {
            std::cerr << "evasm: cannot write " << args[1] << "\n";
            return 1;
        }
        // The build reassembles the script when any file it read changes (an include, a character).
        if (!settings.depfile.empty()) {
            // One rule in make's form, such as 'a.ev: a.evs common.evs'. The assembler's list
            // begins with the script itself, followed by the files it included.
            std::string deps = args[1] + ":";
            for (const std::string& f : result.files) deps += " " + f;
            if (!settings.characters.empty()) {
                std::error_code ec;
                // The assembler's list holds scripts only, so the character files are added here.
                // With the error code form, an unreadable folder adds nothing instead of throwing.
                for (const auto& entry : std::filesystem::directory_iterator(settings.characters, ec))
                    if (entry.path().extension() == ".json") deps += " " + entry.path().string();
            }
            if (!writeAll(settings.depfile, deps + "\n")) {
                std::cerr << "evasm: cannot write " << settings.depfile << "\n";
                return 1;
            }
        }
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}
