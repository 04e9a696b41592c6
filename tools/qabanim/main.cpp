// qabanim: the library's sprite animation records between their JSON form and their byte form, and
// palette-pattern pairs cut from pictures. See README.md for the formats.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "lib/core/QabPack.h"
#include "platform/sdl/SdlImageCodec.h"
#include "tools/qabanim/src/AnimRecordJson.h"
#include "tools/qabanim/src/PalettePng.h"

namespace {

// Runs one of three commands on files: JSON to record bytes, record bytes to JSON on stdout, or a
// picture to a pattern with palettes. main strips the command word and passes the remaining
// arguments on, and the command's return value becomes the exit status: 0 for success, 1 for a
// failure, 2 for wrong usage. Exceptions from the conversion functions are caught in main and end
// as the same one-line message that fail prints.
constexpr const char* kUsage =
    "usage: qabanim compile IN.json OUT.bin\n"
    "       qabanim dump IN.bin [--offset N | --entry K]\n"
    "       qabanim palette IN.png KEYS PATTERN_OUT [COLOURS PALETTE_OUT]...\n"
    "  compile  the JSON form of an animation record to its bytes\n"
    "  dump     a record (at byte N of a file, or entry K of a numbered pack) as JSON on stdout\n"
    "  palette  the picture reduced to its key colours (#rrggbb,#rrggbb,...) as a pattern, and one\n"
    "           palette entry per colouring (one colour per key, in key order)\n";

int usage() {
    std::cerr << kUsage;
    return 2;
}

int fail(const std::string& why) {
    std::cerr << "qabanim: " << why << "\n";
    return 1;
}

// A trailing comma adds nothing, but an empty item between two commas still goes to parseColour.
// Order matters, because colours are matched to keys by position.
std::vector<tamago::qabanim::Rgb8> colours(const std::string& list) {
    std::vector<tamago::qabanim::Rgb8> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(tamago::qabanim::parseColour(item));
    return out;
}

int compile(const std::string& in, const std::string& out) {
    const auto bytes = tamago::readFileBytes(in);
    if (!bytes) return fail("cannot read " + in);
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value and the
    // message can name the file.
    const auto j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (j.is_discarded()) return fail(in + " is not JSON");
    // The record is complete before the output is touched, so a record that does not compile
    // leaves an existing file as it was.
    const auto record = tamago::qabanim::compileRecord(j);
    if (!tamago::writeFileAtomically(out, record)) return fail("cannot write " + out);
    return 0;
}

// Takes the file alone or the file with one option and its value. The file is read before the
// options are judged, so an unreadable file is reported ahead of wrong usage. args must not be
// empty, which main checks.
int dump(const std::vector<std::string>& args) {
    const auto bytes = tamago::readFileBytes(args[0]);
    if (!bytes) return fail("cannot read " + args[0]);
    size_t offset = 0;
    std::vector<uint8_t> data = *bytes;
    if (args.size() == 3 && args[1] == "--offset") {
        // The data stays the whole file here; with --entry the data is cut down to the entry and
        // the offset stays 0.
        offset = std::stoul(args[2]);
    } else if (args.size() == 3 && args[1] == "--entry") {
        std::string why;
        const auto pack = tamago::parseQabPackNumbered(*bytes, why);
        if (!pack) return fail(args[0] + ": " + why);
        const size_t k = std::stoul(args[2]);
        if (k >= pack->pos.size()) return fail(args[0] + " has no entry " + args[2]);
        const auto [off, len] = pack->pos[k];
        // The signs are tested before the casts because a negative value would wrap: offset -4
        // with length 10 would add up to 6 and pass the size test.
        if (off < 0 || len < 0 || size_t(off) + size_t(len) > pack->data.size())
            return fail(args[0] + ": entry " + args[2] + " lies outside the data");
        data.assign(pack->data.begin() + off, pack->data.begin() + off + len);
    } else if (args.size() != 1) {
        return usage();
    }
    std::cout << tamago::qabanim::decompileRecord(data, offset).dump(2) << "\n";
    return 0;
}

int palette(const std::vector<std::string>& args) {
    // Three fixed arguments, then pairs of a colour list and an output: 3, 5 or 7 arguments fit, 4
    // or 6 do not.
    if (args.size() < 3 || (args.size() - 3) % 2 != 0) return usage();
    const auto bytes = tamago::readFileBytes(args[0]);
    if (!bytes) return fail("cannot read " + args[0]);
    tamago::SdlImageCodec codec;
    const auto image = codec.decode(*bytes);
    if (!image || image->channels != 4) return fail(args[0] + " is not an RGBA picture");
    const tamago::qabanim::Rgba pic{image->width, image->height, image->pixels};
    const auto keys = colours(args[1]);
    const auto png = tamago::qabanim::encodeIndexed(pic, keys);
    // Only the pattern of this split is used. The keys serve as colours merely to fill the
    // parameter, as the pattern leaves the palette chunk out.
    const auto own = tamago::qabanim::splitPalette(png, keys);
    if (!tamago::writeFileAtomically(args[2], own.pattern)) return fail("cannot write " + args[2]);
    for (size_t i = 3; i < args.size(); i += 2) {
        const auto c = colours(args[i]);
        // Checked pair by pair, so the pattern and the palettes of earlier pairs are already
        // written when a later list has the wrong length.
        if (c.size() != keys.size()) return fail("\"" + args[i] + "\" needs one colour per key colour");
        if (!tamago::writeFileAtomically(args[i + 1], tamago::qabanim::splitPalette(png, c).palette))
            return fail("cannot write " + args[i + 1]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string cmd = args[0];
    args.erase(args.begin());
    try {
        if (cmd == "compile" && args.size() == 2) return compile(args[0], args[1]);
        if (cmd == "dump" && !args.empty()) return dump(args);
        if (cmd == "palette") return palette(args);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    // Reached by an unknown command, and by compile or dump with an argument count that their
    // conditions above reject.
    return usage();
}
