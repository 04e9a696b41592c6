// The library's code page 932 codec against the C library's iconv, which the desktop build used: the
// same bytes for every character, every one- and two-byte sequence, stray bytes, and every text file
// the game ships (scenes, dish texts, story scripts).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "lib/core/QabLib_GSystem.h"

namespace tamago {
namespace {

using Bytes = std::vector<uint8_t>;
using GS = QabLib_GSystem;

// glibc's CP932 with the library's rules for what cannot be converted: a substitute, then skipping
// `skip(in, at)` input bytes.
class IconvOracle {
  public:
    IconvOracle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvOracle() { iconv_close(cd_); }
    // A conversion the C library lacks is answered with -1 cast to iconv_t, not with null.
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of the input and does not stop at a fault: what came out before it is kept, the
    // substitute follows, and the loop goes on behind the skipped bytes. With leadLength and "?",
    // the UTF-8 input "A\xFFB" becomes "A?B". skip must return at least 1, or the same fault would
    // be met forever.
    template <class Skip>
    std::string run(std::string_view in, std::string_view substitute, Skip skip) {
        // Null arguments return the descriptor to its initial state, so nothing carries over from
        // an earlier run.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        char chunk[256];
        size_t at = 0;
        while (at < in.size()) {
            char* src = const_cast<char*>(in.data() + at);
            size_t srcLeft = in.size() - at;
            char* dst = chunk;
            size_t dstLeft = sizeof chunk;
            const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // Read at once, before the append below can change errno.
            const int err = errno;
            out.append(chunk, static_cast<size_t>(dst - chunk));
            at = in.size() - srcLeft;
            // A full chunk (E2BIG) is no fault; the next round goes on with an empty one. Past
            // this line the input at `at` is either not convertible or cut off at its end.
            if (rc != static_cast<size_t>(-1) || err == E2BIG) continue;
            out.append(substitute);
            at += skip(in, at);
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

  private:
    iconv_t cd_;
};

// The skip for the encoding direction: the length the lead byte announces, whether or not the
// bytes after it fit, but never past the end. For "\xE3\x81" followed by "A" the lead announces 3,
// so the A goes too and a single ? stands for all three. A stray continuation byte counts as 1.
size_t leadLength(std::string_view s, size_t at) {
    const auto lead = static_cast<uint8_t>(s[at]);
    const size_t n = lead < 0x80         ? 1
                     : lead >> 5 == 0x6  ? 2
                     : lead >> 4 == 0xE  ? 3
                     : lead >> 3 == 0x1E ? 4
                                         : 1;
    return std::min(n, s.size() - at);
}

class Cp932Codec : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!decoder_.ok() || !encoder_.ok()) GTEST_SKIP() << "this C library has no CP932 to compare with";
    }
    std::string iconvDecode(std::string_view bytes) {
        // Each fault gives U+FFFD (EF BF BD in UTF-8) and costs one byte, so the byte after it is
        // tried as a new start.
        return decoder_.run(bytes, "\xEF\xBF\xBD", [](std::string_view, size_t) { return size_t{1}; });
    }
    Bytes iconvEncode(std::string_view text) {
        const std::string s = encoder_.run(text, "?", leadLength);
        return Bytes(s.begin(), s.end());
    }
    // Both directions, as the library and as iconv, for one piece of input.
    void expectSame(std::string_view in, const std::string& what) {
        // The same bytes are read as code page 932 and as UTF-8, so input made for one direction
        // tests the other with malformed text. A failed ASSERT leaves only this helper; the
        // caller's loop goes on.
        const Bytes bytes(in.begin(), in.end());
        ASSERT_EQ(GS::pri_byteShiftJis(bytes), iconvDecode(in)) << "decoding " << what;
        ASSERT_EQ(GS::returnShiftJisBytes(in), iconvEncode(in))
            << "encoding " << what << ": " << ::testing::PrintToString(bytes);
    }

    IconvOracle decoder_{"UTF-8", "CP932"};
    IconvOracle encoder_{"CP932", "UTF-8"};
};

// Encodes by size alone and lets surrogates through, which the first test needs. 0x3042 takes the
// three-byte branch and gives E3 81 82.
std::string utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | c >> 6);
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | c >> 12);
        s += char(0x80 | (c >> 6 & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | c >> 18);
        s += char(0x80 | (c >> 12 & 0x3F));
        s += char(0x80 | (c >> 6 & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

TEST_F(Cp932Codec, EveryCharacterEncodesAsIconvDoes) {
    // The basic plane (surrogate code units written as UTF-8 too: no character), and a few beyond it.
    std::string all;
    // The bar after each character would be lost if a skip went too far.
    for (uint32_t c = 1; c < 0x10000; ++c) all += utf8(c) + "|";
    for (uint32_t c : {0x10000u, 0x1F373u, 0x10FFFFu}) all += utf8(c) + "|";
    expectSame(all, "every character");
}

TEST_F(Cp932Codec, EveryOneAndTwoByteSequenceDecodesAsIconvDoes) {
    for (int lead = 0; lead < 0x100; ++lead) {
        std::string row;
        // The space after each pair gives a trail byte that is itself read as a lead a fixed
        // partner, so it cannot swallow the start of the next pair.
        for (int trail = 0; trail < 0x100; ++trail) row += {char(lead), char(trail), ' '};
        expectSame(row, "lead byte " + std::to_string(lead));
        expectSame(std::string(1, char(lead)), "the lone byte " + std::to_string(lead));
    }
}

TEST_F(Cp932Codec, StrayBytesAreReplacedAsIconvDoes) {
    // A fixed seed repeats the same strings in every run, so a failing number can be found again.
    std::mt19937 random(20);
    for (int i = 0; i < 2000; ++i) {
        std::string s(1 + random() % 24, '\0');
        // A third of the draws are forced to 80-FF and half of the others land there, so about two
        // bytes in three are high.
        for (char& c : s) c = char(random() % 3 == 0 ? 0x80 + random() % 0x80 : random() % 0x100);
        expectSame(s, "random bytes #" + std::to_string(i));
    }
    // In turn: an overlong zero, a character cut short, the same before a letter, a surrogate, a
    // value past 10FFFF, a five-byte form and a byte UTF-8 never uses. The A is a literal of its
    // own because "\x81A" would be one escape.
    for (std::string_view s : {"\xC0\x80", "\xE3\x81",
                               "\xE3\x81"
                               "A",
                               "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF"})
        expectSame(s, "malformed UTF-8");
}

TEST_F(Cp932Codec, EveryTextFileTheGameShipsConvertsAsIconvDoes) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const char* root : {TAMAGO_SOURCE_DIR "/assets", TAMAGO_RESOURCES_DIR}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() ||
                (ext != ".json" && ext != ".evs" && ext != ".txt" && ext != ".ev" && ext != ".xml"))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            expectSame(text.str(), entry.path().string());
            ++files;
        }
    }
    // Without this, folders holding no matching files would pass with nothing compared.
    EXPECT_GT(files, 10);
}

}  // namespace
}  // namespace tamago
