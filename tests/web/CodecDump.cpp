// Prints what the library's code page 932 codec makes of every file given: for each, the file's bytes
// decoded to UTF-8 and the file's text encoded back, as hexadecimal lines. Built for the desktop and for
// the browser (run with node), so a test can compare the two builds' output byte for byte.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/core/QabLib_GSystem.h"

namespace {

void hexLine(const char* what, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::printf("%s %s ", what, name.c_str());
    for (uint8_t b : bytes) std::printf("%02x", b);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "codec_dump: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const std::string decoded = tamago::QabLib_GSystem::pri_byteShiftJis(bytes);
        hexLine("decoded", argv[i], std::vector<uint8_t>(decoded.begin(), decoded.end()));
        const std::string text(bytes.begin(), bytes.end());
        hexLine("encoded", argv[i], tamago::QabLib_GSystem::returnShiftJisBytes(text));
    }
    return 0;
}
