// Strict code page 932 conversion through iconv.
#include "tools/evasm/src/Sjis.h"

#include <iconv.h>

#include <cerrno>

namespace tamago::evasm {

namespace {

std::optional<std::string> convert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char chunk[256];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    bool ok = true;
    while (left > 0) {
        char* dst = chunk;
        size_t room = sizeof chunk;
        const size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(chunk, static_cast<size_t>(dst - chunk));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> utf8ToSjis(std::string_view utf8) {
    return convert("CP932", "UTF-8", utf8);
}
std::optional<std::string> sjisToUtf8(std::string_view sjis) {
    return convert("UTF-8", "CP932", sjis);
}

}  // namespace tamago::evasm
