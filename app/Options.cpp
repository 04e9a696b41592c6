// Command-line parsing with one clear message per mistake.
#include "app/Options.h"

#include "app/CommandLine.h"
#include "app/RoundBot.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace tamago {

namespace {

// Turns the command line into checked settings and settles which folder holds the save.
// parseOptions() checks each value as it comes, with number() and the list readers refusing text
// that is not a number to its last character, and then tests the rules between options once all
// are known. The folder functions work apart from it: one picks the data folder, one makes it
// usable, and one refuses outputs that would land in it. Mistakes come back as text, in `error` or
// as the answer, where an empty answer means there is nothing to object to.
template <class T>
bool number(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
#ifdef __EMSCRIPTEN__
    // The browser build's C++ library parses only whole numbers with from_chars; strtod reads what
    // from_chars reads once a sign "+", spaces and hexadecimal are refused.
    if constexpr (std::is_floating_point_v<T>) {
        const size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
        if (s.size() <= digits || std::isspace(static_cast<unsigned char>(s[digits])) || s[digits] == '+' ||
            (s.size() > digits + 1 && s[digits] == '0' && (s[digits + 1] == 'x' || s[digits + 1] == 'X')))
            return false;
        char* stop = nullptr;
        errno = 0;
        const double v = std::strtod(s.c_str(), &stop);
        // Stopping short of the end means trailing text such as "12x"; ERANGE means a value
        // outside what a double holds.
        if (stop != end || errno == ERANGE) return false;
        out = T(v);
        return true;
    } else {
        auto [p, ec] = std::from_chars(s.data(), end, out);
        return ec == std::errc() && p == end;
    }
#else
    // The p == end test refuses trailing text. A value too large for T fails through ec, and an
    // unsigned T takes no minus sign, so a seed of "-1" is refused.
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
#endif
}

// Adds to `out` as it goes, so after a failure it may hold the values before the bad one. The loop
// also runs with start at the very end, which is how "0,88," is caught: its last part is empty.
bool numbersList(const std::string& s, char sep, std::vector<double>& out) {
    size_t start = 0;
    while (start <= s.size()) {
        const size_t at = s.find(sep, start);
        const std::string part = s.substr(start, at == std::string::npos ? std::string::npos : at - start);
        double v = 0;
        // "nan" and "inf" parse as numbers but measure nothing.
        if (part.empty() || !number(part, v) || !std::isfinite(v)) return false;
        out.push_back(v);
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return true;
}

// A comma-separated list of frame numbers (1 or more) for the option `name`; false with `error` set.
bool frameList(const std::string& name, const std::string& s, std::vector<uint64_t>& out,
               std::string& error) {
    // Read as doubles, so "1e3" is taken as frame 1000, while "2.5" fails the whole-number test
    // below. Up to 1e15 a double holds each whole number exactly.
    std::vector<double> n;
    if (!numbersList(s, ',', n)) {
        error = name + " expects frame numbers separated by commas, not \"" + s + "\"";
        return false;
    }
    for (double f : n) {
        if (f < 1 || f > 1e15 || f != std::floor(f)) {  // checked before any cast to a whole number
            error = name + " expects frame numbers of 1 or more";
            return false;
        }
        out.push_back(static_cast<uint64_t>(f));
    }
    return true;
}

}  // namespace

const char* usageText() {
    // Static because the answer points into it: the text must outlive the call.
    static const std::string text =
        "usage: tamago [options]\n"
        "       tamago save show|set ...   (see tamago save --help)\n"
        "       tamago sim --rounds N ...  (see tamago sim --help)\n"
        "       tamago report              a running window writes a bug report (as F12 does)\n" +
        optionsHelp(kPlay);
    return text.c_str();
}

// The table is built once, so references and pointers to its rows stay good. In "phone-notch" the
// area starts at 132 and is 2202 high, which leaves 2436 - 132 - 2202 = 102 pixels at the bottom.
const std::vector<DeviceShape>& deviceShapes() {
    // Safe areas from the top-left corner, as --safe-area takes them: the notch and the punch hole
    // take the top, the notch phone's home bar the bottom.
    static const std::vector<DeviceShape> shapes = {
        {"phone", "9:16 phone", 1080, 1920, {0, 0, 1080, 1920}},
        {"phone-notch", "tall phone with a notch", 1125, 2436, {0, 132, 1125, 2202}},
        {"phone-punch-hole", "tall phone with a punch hole", 1080, 2340, {0, 96, 1080, 2244}},
        {"tablet", "3:4 tablet", 1536, 2048, {0, 0, 1536, 2048}},
    };
    return shapes;
}

std::string deviceListText() {
    std::string out =
        "device shapes (--device NAME): size, safe area X,Y,W,H from the top-left (as --safe-area)\n";
    for (const DeviceShape& d : deviceShapes()) {
        char line[200];
        std::snprintf(line, sizeof line, "  %-17s %-29s %dx%d  %g,%g,%g,%g\n", d.name, d.description, d.width,
                      d.height, d.safeArea.x, d.safeArea.y, d.safeArea.w, d.safeArea.h);
        out += line;
    }
    return out;
}

// Options may come in any order, so the loop judges each value alone and the tests that compare
// options wait until after it. Of a repeated option the last value stays, but the frame lists grow
// with each one.
std::optional<AppOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    const auto given = readCommandLine(args, kPlay, " (tamago --help lists them)", error);
    if (!given) return std::nullopt;
    for (const GivenOption& option : *given) {
        const std::string& a = option.name;
        const std::string& v = option.value;
        if (a == "--help") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--watch") {
            o.watch = true;
        } else if (a == "--scene") {
            o.scene = v;
            // Keeps the name relative and without a step up to a parent folder.
            if (o.scene.empty() || o.scene.find("..") != std::string::npos || o.scene.front() == '/') {
                error = "--scene expects a scene name such as game_title";
                return std::nullopt;
            }
        } else if (a == "--frames") {
            if (!number(v, o.frames) || o.frames == 0) {
                error = "--frames expects a positive whole number, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--input") {
            o.inputFile = v;
        } else if (a == "--trace") {
            o.traceFile = v;
        } else if (a == "--audio-out") {
            o.audioOut = v;
        } else if (a == "--record") {
            o.recordFile = v;
        } else if (a == "--out") {
            o.outDir = v;
        } else if (a == "--data-dir") {
            o.dataDir = v;
            // chooseDataFolder() takes an empty name as none given, so letting it through would
            // quietly use the player's default folder.
            if (o.dataDir.empty()) {
                error = "--data-dir expects a folder, not an empty name";
                return std::nullopt;
            }
        } else if (a == "--resources") {
            o.resources = v;
        } else if (a == "--seed") {
            uint64_t s = 0;
            if (!number(v, s)) {
                error = "--seed expects a whole number, not \"" + v + "\"";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--lang") {
            o.language = parseLanguageOption(v);
            if (!o.language) {
                error = "--lang expects ja, zh-Hant, zh-Hans, zh or en, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--size") {
            const auto x = v.find('x');
            int w = 0, h = 0;
            // Each side must be a number to its end: "540x960" splits at index 3 into 540 and 960,
            // while "540x960x2" fails on its second part.
            if (x == std::string::npos || !number(v.substr(0, x), w) || !number(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--size expects WIDTHxHEIGHT between 64 and 8192 pixels, such as 540x960, not \"" +
                        v + "\"";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
            // Lets the --device test below tell a size that was asked for from the default one.
            o.sizeGiven = true;
        } else if (a == "--safe-area") {
            std::vector<double> n;
            // Whether the area fits the screen is not tested here, because --size may still
            // follow.
            if (!numbersList(v, ',', n) || n.size() != 4 || n[0] < 0 || n[1] < 0 || n[2] <= 0 || n[3] <= 0) {
                error = "--safe-area expects X,Y,W,H in pixels, such as 0,88,1125,2260, not \"" + v + "\"";
                return std::nullopt;
            }
            // Stays counted from the top-left as typed, unlike deviceSafeArea, which is turned to
            // the engine's bottom-left below.
            o.safeArea = RectF{float(n[0]), float(n[1]), float(n[2]), float(n[3])};
        } else if (a == "--screenshot-every") {
            if (!number(v, o.screenshotEvery) || o.screenshotEvery <= 0) {
                error = "--screenshot-every expects a positive whole number, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--screenshot-at") {
            if (!frameList(a, v, o.screenshotAt, error)) return std::nullopt;
        } else if (a == "--device") {
            o.device = v;
            // "list" names no shape; it is kept as it is, and the size is left alone.
            if (o.device != "list") {
                const DeviceShape* shape = nullptr;
                for (const DeviceShape& d : deviceShapes())
                    if (o.device == d.name) shape = &d;
                if (!shape) {
                    error = "--device expects one of the names that --device list prints, not \"" + o.device +
                            "\"";
                    return std::nullopt;
                }
            }
        } else if (a == "--bot") {
            // Parsed here only to report a mistake at once; the text itself is what is kept.
            if (!parseBotOptions(v, error)) return std::nullopt;
            o.bot = v;
        } else if (a == "--ads") {
            o.ads = v;
            if (o.ads != "fill" && o.ads != "nofill" && o.ads != "fail") {
                error = "--ads expects fill, nofill or fail, not \"" + o.ads + "\"";
                return std::nullopt;
            }
        } else if (a == "--ads-delay") {
            double d = 0;
            // Written as !(d >= 0) because "nan" parses as a number and fails every comparison, so
            // d < 0 would let it pass. Infinity is caught by the upper bound.
            if (!number(v, d) || !(d >= 0) || d > 600) {
                error = "--ads-delay expects seconds between 0 and 600, not \"" + v + "\"";
                return std::nullopt;
            }
            o.adsDelay = d;
        } else if (a == "--draw-list-at") {
            if (!frameList(a, v, o.drawListAt, error)) return std::nullopt;
        } else if (a == "--dump-at") {
            if (!frameList(a, v, o.dumpAt, error)) return std::nullopt;
        } else {
            error = "option " + a + " has no case in parseOptions";  // a row of the table for kPlay
            return std::nullopt;
        }
    }
    if (!o.device.empty() && o.device != "list") {
        if (o.sizeGiven || o.safeArea) {
            error = "--device sets the size and the safe area; give it without --size and --safe-area";
            return std::nullopt;
        }
        for (const DeviceShape& d : deviceShapes())
            if (o.device == d.name) {
                o.width = d.width;
                o.height = d.height;
                const RectF& s = d.safeArea;  // the engine counts from the bottom
                // For "phone-notch" the bottom edge is 2436 - 132 - 2202 = 102 from below.
                o.deviceSafeArea = RectF{s.x, float(d.height) - s.y - s.h, s.w, s.h};
            }
    }
    if (!o.dumpAt.empty() && o.outDir.empty()) {
        error = "scene dumps need --out DIR";
        return std::nullopt;
    }
    if (o.safeArea) {
        const RectF& s = *o.safeArea;
        // Tested against the final size. On 540x960, "0,88,540,872" just fits, as 88 + 872 = 960;
        // a height of 873 is refused.
        if (s.x + s.w > o.width || s.y + s.h > o.height) {
            error = "--safe-area must lie inside the screen size";
            return std::nullopt;
        }
    }
    if ((o.screenshotEvery > 0 || !o.screenshotAt.empty()) && o.outDir.empty()) {
        error = "screenshots need --out DIR";
        return std::nullopt;
    }
    if (!o.drawListAt.empty() && (o.outDir.empty() || !o.headless)) {
        error = "--draw-list-at works with --headless and --out DIR";
        return std::nullopt;
    }
    if ((o.screenshotEvery > 0 || !o.screenshotAt.empty() || !o.inputFile.empty()) && !o.headless) {
        error = "--input and screenshots work with --headless only";
        return std::nullopt;
    }
    if (!o.audioOut.empty() && !o.headless) {
        error = "--audio-out works with --headless only (a window plays its sound)";
        return std::nullopt;
    }
    return o;
}

// Pairs each option with the AppOptions member it fills, so refuseOutputsInDataFolder() can go
// through them. A new option that writes files needs a row here, or its path is not compared with
// the data folder.
const std::vector<OutputPathOption>& outputPathOptions() {
    static const std::vector<OutputPathOption> options = {
        {"--trace", &AppOptions::traceFile},
        {"--out", &AppOptions::outDir},
        {"--audio-out", &AppOptions::audioOut},
        {"--record", &AppOptions::recordFile},
    };
    return options;
}

namespace {

// The path with links and "." / ".." resolved as far as it exists, so two spellings of one place match.
std::filesystem::path resolved(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::path out = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
    // When links cannot be followed, the path is only tidied as text, so a place reached through a
    // link may then not match.
    return ec ? std::filesystem::absolute(p).lexically_normal() : out;
}

// Compares whole path components, so /a/data2 is not within /a/data, as a plain text prefix would
// have it. A folder counts as within itself.
bool within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    auto o = outer.begin(), i = inner.begin();
    // A trailing slash gives the outer path an empty last component, which must not be asked of
    // the inner one.
    for (; o != outer.end() && !o->empty(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return true;
}

}  // namespace

bool liesInFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    return within(resolved(path), resolved(folder));
}

// Answers with the first output found inside the folder, or "" when there is none. Both sides are
// resolved first, so a relative path or a link into the folder is found too.
std::string refuseOutputsInDataFolder(const AppOptions& options, const std::filesystem::path& dataDir) {
    const std::filesystem::path data = resolved(dataDir);
    for (const OutputPathOption& option : outputPathOptions()) {
        const std::string& given = options.*option.value;
        if (given.empty() || !within(resolved(given), data)) continue;
        return std::string(option.name) + " " + given + " lies in the data folder " + dataDir.string() +
               ", where the save and the settings are kept; name a place outside it";
    }
    return {};
}

// A folder given by hand wins and is not checked here; the environment is asked only without one.
std::optional<std::filesystem::path> chooseDataFolder(const std::string& given, const EnvLookup& env,
                                                      std::string& error) {
    if (!given.empty()) return std::filesystem::path(given);
    std::filesystem::path dir = defaultDataDir(env);
    if (dir.empty()) {
        error = "there is no data folder: neither HOME nor XDG_DATA_HOME is set; give --data-dir DIR";
        return std::nullopt;
    }
    return dir;
}

// Makes the folder if needed and answers "" once it can be used, otherwise one sentence with the
// reason. The tests run from the most telling reason to the most general, so their order decides
// what the player reads.
std::string prepareDataFolder(const std::filesystem::path& dir) {
    const std::string lead = "cannot use the data folder " + dir.string() + ": ";
    std::error_code ec;
    // Comes before the folder is created, so that a link to nowhere is named with its target and
    // not by the system's error.
    if (std::filesystem::is_symlink(dir, ec) && !std::filesystem::exists(dir, ec))
        return lead + "it is a link to " + std::filesystem::read_symlink(dir, ec).string() +
               ", which does not exist";
    std::filesystem::create_directories(dir, ec);
    // A second error code keeps the reason create_directories() gave, which is reported further
    // down.
    std::error_code statEc;
    const auto status = std::filesystem::status(dir, statEc);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        return lead + "it is a file, not a folder";
    if (ec) return lead + ec.message();
    if (!std::filesystem::is_directory(status))
        return lead + (statEc ? statEc.message() : "it is not a folder");
    // A folder that was there already may still be closed to this user: making files in it takes
    // both write and search permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return lead + std::strerror(errno);
    return {};
}

}  // namespace tamago
