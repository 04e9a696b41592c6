// Shift-JIS (code page 932) conversion through iconv and the text padding utilities.
#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "lib/core/QabLib_GSystem.h"

namespace tamago {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// A replacement can form a new occurrence on every pass and grow the text without end; no real text
// grows by this much. Replacements that keep the length cannot grow it: they are counted instead.
constexpr size_t kMaxSwapGrowth = size_t{16} << 20;
constexpr size_t kMaxSwapReplacements = size_t{64} << 20;

class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of `in`; a sequence that can't be converted becomes `substitute`, skipping
    // `skip(in, at)` input bytes.
    template <class Skip>
    std::string run(std::string_view in, std::string_view substitute, Skip skip) {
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
            const int err = errno;
            out.append(chunk, static_cast<size_t>(dst - chunk));
            at = in.size() - srcLeft;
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

size_t utf8Length(std::string_view s, size_t at) {
    const auto lead = static_cast<uint8_t>(s[at]);
    const size_t n = lead < 0x80         ? 1
                     : lead >> 5 == 0x6  ? 2
                     : lead >> 4 == 0xE  ? 3
                     : lead >> 3 == 0x1E ? 4
                                         : 1;
    return n <= s.size() - at ? n : s.size() - at;
}

Converter& decoder() {
    static Converter c("UTF-8", "CP932");
    return c;
}

Converter& encoder() {
    static Converter c("CP932", "UTF-8");
    return c;
}

std::string padLeft(std::string text, int num, char fill) {
    if (num > 0 && text.size() < static_cast<size_t>(num))
        text.insert(0, static_cast<size_t>(num) - text.size(), fill);
    return text;
}

}  // namespace

std::string QabLib_GSystem::pri_byteShiftJis(std::span<const uint8_t> buf1) {
    const std::string_view in(reinterpret_cast<const char*>(buf1.data()), buf1.size());
    return decoder().run(in, kReplacementUtf8, [](std::string_view, size_t) { return size_t{1}; });
}

std::string QabLib_GSystem::byteShiftJis(std::span<const uint8_t> buffer, int pos, int readCount) {
    if (pos < 0 || readCount < 0 ||
        static_cast<int64_t>(pos) + readCount > static_cast<int64_t>(buffer.size()))
        throw std::out_of_range("byteShiftJis: range outside the buffer");
    return pri_byteShiftJis(buffer.subspan(static_cast<size_t>(pos), static_cast<size_t>(readCount)));
}

QabBytes QabLib_GSystem::returnShiftJisBytes(std::string_view str) {
    // Characters that code page 932 lacks become "?", as the platform's encoder does.
    const std::string sjis = encoder().run(str, "?", utf8Length);
    return QabBytes(sjis.begin(), sjis.end());
}

std::string QabLib_GSystem::strSwap(std::string_view baseString, std::string_view swapString,
                                    std::string_view setString) {
    lastError_.clear();
    if (swapString.empty() || baseString.find(swapString) == std::string_view::npos)
        return std::string(baseString);
    if (setString.find(swapString) != std::string_view::npos) {
        lastError_ = "strSwap: the replacement holds the search text, so replacing would never end";
        return std::string(baseString);
    }
    // Replacing the first occurrence again and again, in one pass: `done` never holds the search
    // text, and `todo` (reversed, its next character last) is what is left to read. An occurrence
    // shows up as `done` ending with the search text; its replacement goes back to be read again,
    // since it can form a new occurrence with what comes before or after it.
    std::string done;
    std::string todo(baseString.rbegin(), baseString.rend());
    done.reserve(baseString.size());
    const size_t limit = baseString.size() + kMaxSwapGrowth;
    const std::string setReversed(setString.rbegin(), setString.rend());
    const char last = swapString.back();
    for (size_t replacements = 0; !todo.empty();) {
        const char c = todo.back();
        todo.pop_back();
        done.push_back(c);
        // Only the search text's last character can end an occurrence.
        if (c != last || done.size() < swapString.size() ||
            done.compare(done.size() - swapString.size(), swapString.size(), swapString) != 0)
            continue;
        done.resize(done.size() - swapString.size());
        todo += setReversed;
        if (done.size() + todo.size() > limit || ++replacements > kMaxSwapReplacements) {
            lastError_ = "strSwap: replacing keeps forming the search text again (stopped at " +
                         std::to_string(done.size() + todo.size()) + " bytes after " +
                         std::to_string(replacements) + " replacements)";
            return std::string(baseString);
        }
    }
    return done;
}

std::string QabLib_GSystem::addSpace(std::string_view mozi, int num) {
    std::string text(mozi);
    const auto length = static_cast<int64_t>(returnShiftJisBytes(mozi).size());
    if (length < num) text.append(static_cast<size_t>(num - length), ' ');
    return text;
}

std::string QabLib_GSystem::addSSpace(int32_t mozis, int num) {
    return padLeft(std::to_string(mozis), num, ' ');
}

std::string QabLib_GSystem::addZero(int32_t mozis, int num) {
    return padLeft(std::to_string(mozis), num, '0');
}

std::string QabLib_GSystem::addSpaceList(std::string_view mozi, int32_t num) {
    return std::string(mozi) + "\xEF\xBC\xA0" + std::to_string(num);
}

std::string QabLib_GSystem::addSSpaceList(int32_t mozis, int32_t num) {
    return "\xEF\xBC\xA0-" + std::to_string(num) + " " + std::to_string(mozis);
}

}  // namespace tamago
