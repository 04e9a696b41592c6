// The recording of a session's input and its header.
#include "app/InputRecorder.h"

#include "engine/Files.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <set>
#include <sstream>

namespace tamago {

namespace {

// Shortest text that reads back as the same double: positions come back to the float the engine saw.
std::string exact(double v) {
    char buf[40];
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// The header line is split at blanks when it is read back, so an empty tag would vanish there and
// leave --lang without its value; "C" stands in for it.
const char* languageOption(SystemLanguage lang) {
    const char* tag = languageTag(lang);
    return *tag ? tag : "C";
}

const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits. A single
// byte 0x4D gives n = 0x4D0000, digits 19 and 16, then two pads: "TQ==".
std::string base64(const std::vector<uint8_t>& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        const uint32_t n = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                           (i + 2 < in.size() ? uint32_t(in[i + 2]) : 0);
        out += kBase64[n >> 18 & 63];
        out += kBase64[n >> 12 & 63];
        out += i + 1 < in.size() ? kBase64[n >> 6 & 63] : '=';
        out += i + 2 < in.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

// The reverse of base64(), strict so that damaged text is refused and not half read: nothing comes
// back for a length that is not a multiple of 4, a foreign character or a misplaced '='.
std::optional<std::vector<uint8_t>> unbase64(const std::string& in) {
    if (in.size() % 4) return std::nullopt;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < in.size(); i += 4) {
        uint32_t n = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = in[i + k];
            // strchr also finds the terminating zero, so a zero byte in the text would pass as
            // digit 64 without this test.
            const char* at = c ? std::strchr(kBase64, c) : nullptr;
            // A pad counts only as the third or fourth character of the last group. Once one is
            // seen, the next branch refuses a digit after it, as in "TQ=A".
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                ++pad;
                n <<= 6;
            } else if (at && !pad) {
                n = n << 6 | uint32_t(at - kBase64);
            } else {
                return std::nullopt;
            }
        }
        // Each pad takes one byte off the group. "TQ==" leaves n = 0x4D0000 with pad 2, so only
        // 0x4D is added.
        out.push_back(uint8_t(n >> 16));
        if (pad < 2) out.push_back(uint8_t(n >> 8));
        if (pad < 1) out.push_back(uint8_t(n));
    }
    return out;
}

// What a session starts from: the data folder's regular files, without the window's own marks.
bool isStartFile(const std::string& name) {
    return !name.empty() && name[0] != '.' && name != "window.pid" && !name.ends_with(".tmp");
}

constexpr size_t kStartDataBytes = size_t{4} << 20;

}  // namespace

// The count goes before the lines but is known only after the files are read, so the lines are
// gathered apart and joined at the end. A file that cannot be read is left out and not counted.
std::string startDataHeader(const std::filesystem::path& dataDir) {
    std::string lines;
    int files = 0;
    size_t budget = kStartDataBytes;
    std::error_code ec;
    std::vector<std::filesystem::path> names;
    for (const auto& e : std::filesystem::directory_iterator(dataDir, ec))
        if (e.is_regular_file(ec) && isStartFile(e.path().filename().string())) names.push_back(e.path());
    // A directory is listed in no set order; sorting makes the same files give the same header,
    // and decides which files get the budget first.
    std::sort(names.begin(), names.end());
    for (const auto& path : names) {
        const std::string name = path.filename().string();
        // restoreStartData() reads the name as one word, so a name with a blank in it would be cut
        // and its rest taken for the data.
        if (name.find_first_of(" \t\r\n") != std::string::npos) continue;
        auto bytes = readFileBytes(path, budget);
        if (!bytes) continue;
        // The limit is for all files together: after a file of 1 MB the next may have 3 MB. The
        // budget is unsigned, so this relies on readFileBytes keeping to the limit it is given.
        budget -= bytes->size();
        lines += "#@ start-data " + name + " " + base64(*bytes) + "\n";
        ++files;
    }
    return "#@ start-files " + std::to_string(files) + "\n" + lines;
}

// Works in two passes: every header line is decoded and checked before the folder is looked at, so
// a damaged recording leaves no file written. Then an empty folder is filled, and one with files
// is only compared.
std::string restoreStartData(const InputScript& script, const std::filesystem::path& dataDir) {
    bool recorded = false;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const std::string& line : script.header) {
        std::istringstream in(line);
        std::string word, name, data;
        in >> word;
        // Tells a recording made from an empty folder ("start-files 0") from a script that says
        // nothing of its start; only the first is compared with the folder.
        if (word == "start-files") recorded = true;
        if (word != "start-data") continue;
        auto bytes = (in >> name >> data) ? unbase64(data) : std::nullopt;
        // Only plain names: a recording never writes outside the data folder.
        if (!bytes || !isStartFile(name) || name.find('/') != std::string::npos || name == "..")
            return "the recording's start data is damaged; the replay starts from the data folder as it is";
        files.emplace_back(name, std::move(*bytes));
    }
    if (!recorded) return {};
    std::error_code ec;
    std::vector<std::string> present;
    for (const auto& e : std::filesystem::directory_iterator(dataDir, ec))
        if (e.is_regular_file(ec) && isStartFile(e.path().filename().string()))
            present.push_back(e.path().filename().string());
    if (present.empty()) {
        for (const auto& [name, bytes] : files)
            if (!writeFileAtomically(dataDir / name, bytes))
                return "cannot write " + (dataDir / name).string() + "; the replay may go its own way";
        return {};
    }
    // With equal counts and each recorded name found with the same bytes, the folder has no extra
    // file either, given that the header names each file once.
    bool same = present.size() == files.size();
    for (const auto& [name, bytes] : files) {
        auto now = readFileBytes(dataDir / name, kStartDataBytes);
        same = same && now && *now == bytes;
    }
    if (same) return {};
    return "the data folder " + dataDir.string() +
           " holds other files than the recording started from, and is left as it is; the replay may "
           "go its own way (give an empty --data-dir to replay from the recording's own)";
}

std::vector<std::string> recordedOptionWords(const RecordedSettings& s) {
    std::vector<std::string> w = {"--seed", std::to_string(s.seed), "--size",
                                  std::to_string(s.width) + "x" + std::to_string(s.height)};
    const RectF full{0, 0, float(s.width), float(s.height)};
    const RectF& a = s.safeArea;
    // A safe area that covers the whole screen is left out of the words, so --safe-area appears
    // only where it differs.
    if (a.x != full.x || a.y != full.y || a.w != full.w || a.h != full.h) {
        // --safe-area counts from the top-left.
        w.push_back("--safe-area");
        // The platform's y is the bottom edge from below. With a height of 960, y 34 and h 838,
        // the top edge is 960 - 34 - 838 = 88 from above.
        w.push_back(exact(a.x) + "," + exact(double(s.height) - a.y - a.h) + "," + exact(a.w) + "," +
                    exact(a.h));
    }
    w.insert(w.end(),
             {"--lang", languageOption(s.language), "--ads", s.ads, "--ads-delay", exact(s.adsDelay)});
    if (!s.scene.empty()) w.insert(w.end(), {"--scene", s.scene});
    return w;
}

// Each piece must end its own line and start the next with '#', or the replay would read it as
// input. That is why startData is added as it is: its lines already carry both.
std::string recordingHeader(const RecordedSettings& s, const std::vector<std::string>& commandLine,
                            const std::string& device, const std::string& windowNote,
                            const std::string& startData) {
    std::string h = "#@ tamago " TAMAGO_VERSION " recording\n#@ options";
    for (const auto& w : recordedOptionWords(s)) h += " " + w;
    h += "\n#@ command";
    for (const auto& w : commandLine) {
        std::string clean;
        // A line break inside an argument would end the comment line and turn the rest of the
        // argument into a script line of its own.
        for (char c : w) clean += (c == '\n' || c == '\r') ? ' ' : c;
        h += " " + clean;
    }
    h += "\n#@ device " + (device.empty() ? std::string("window") : device) + "\n";
    if (!windowNote.empty()) h += "#@ screen " + windowNote + "\n";
    h += startData;
    return h + "# a replay: tamago --headless --input THIS_FILE [--trace FILE]\n";
}

namespace {

// What a session is, as a recording's header writes it; nothing here names a file or a folder.
bool headerMaySet(const std::string& option) {
    static const std::set<std::string> allowed = {"--seed",   "--size",     "--safe-area", "--device",
                                                  "--lang",   "--ads",      "--ads-delay", "--scene",
                                                  "--frames", "--headless", "--bot"};
    return allowed.count(option) > 0;
}

// Without this, a word after one of these options in the header would be taken for its value and
// copied or dropped along with it.
bool takesNoValue(const std::string& option) {
    return option == "--headless" || option == "--watch" || option == "--help" || option == "-h";
}

}  // namespace

// Walks the header's words option by option, sorts each into kept, dropped or refused, and puts
// the kept ones before `args`. The parser assigns single values in order, so with "--seed 123" in
// the header and "--seed 7" in `args`, 7 stays.
std::optional<std::vector<std::string>> withRecordedOptions(const InputScript& script,
                                                            const std::vector<std::string>& args,
                                                            std::string& error) {
    std::vector<std::string> words;
    for (const std::string& line : script.header) {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word != "options") continue;
        while (in >> word) words.push_back(word);
    }
    const std::set<std::string> named(args.begin(), args.end());
    std::vector<std::string> out;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& option = words[i];
        // A word starting with "--" is the next option, not a value; "-5" would still be one.
        const bool hasValue =
            !takesNoValue(option) && i + 1 < words.size() && !words[i + 1].starts_with("--");
        const size_t next = hasValue ? i + 2 : i + 1;
        if (!headerMaySet(option)) {
            // When the command line names the option too, the header's copy is passed over
            // silently, since the person's own value is the one to use.
            if (!named.count(option)) {
                error = "its header asks for " + option + (hasValue ? " " + words[i + 1] : std::string()) +
                        ", which a recording may not set (it writes files or says where the save is "
                        "kept); give it on the command line to have it";
                return std::nullopt;
            }
        } else {
            out.insert(out.end(), words.begin() + static_cast<ptrdiff_t>(i),
                       words.begin() + static_cast<ptrdiff_t>(next));
        }
        // The loop adds one itself. For "--seed 123 --size 540x960", next is 2 at the first
        // option, i becomes 1 and the next round starts at --size.
        i = next - 1;
    }
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

// Not a ring: a replay needs the session from its first frame, so the earliest text is kept and
// later text refused. The header takes its share of the same room.
InputRecorder::InputRecorder(const std::string& header) : text_(kMaxBytes, false) {
    text_.append(header);
}

InputRecorder::~InputRecorder() {
    finish();
}

// Writes what memory holds first, so the file has the header and all lines before this call; add()
// keeps both in step afterwards. Call it once, as file_ is the one handle finish() closes. On
// failure the recording goes on in memory.
bool InputRecorder::openFile(const std::string& file) {
    file_ = std::fopen(file.c_str(), "w");
    if (!file_) return false;
    const std::string kept = text_.str();
    std::fwrite(kept.data(), 1, kept.size(), file_);
    std::fflush(file_);
    return true;
}

// Memory decides: a line goes to the file only after text_ has taken it, so both end at the same
// place. If the lines of frame 500 do not fit, stoppedAt_ becomes 499 and nothing more is added.
void InputRecorder::add(const std::string& line) {
    if (stoppedAt_) return;
    if (!text_.append(line)) {
        // Full: the recording ends at the last whole frame it holds.
        stoppedAt_ = frame_ - 1;
        if (file_)
            std::fprintf(file_, "# the recording stopped here: it passed %zu bytes\n", size_t(kMaxBytes));
        return;
    }
    if (file_) std::fwrite(line.data(), 1, line.size(), file_);
}

void InputRecorder::frame(const std::vector<InputEvent>& input, const std::vector<AppEvent>& app,
                          int screenHeight) {
    // Counted before anything else, so the first poll is frame 1 and the count goes on after the
    // recording has stopped; lastFrame() then answers stoppedAt_ instead.
    ++frame_;
    if (stoppedAt_) return;
    const std::string at = "at " + std::to_string(frame_) + " ";
    std::string lines;
    auto pos = [&](Vec2 p) { return exact(p.x) + " " + exact(double(screenHeight) - double(p.y)); };
    using T = InputEvent::Type;
    for (const InputEvent& e : input) {
        const std::string finger = "touch " + std::to_string(e.touchId) + " ";
        // Finger 0 is written without a number, as in "press 270 480"; another pointer gets "
        // finger 2" at the end.
        const std::string of = e.touchId ? " finger " + std::to_string(e.touchId) : std::string();
        switch (e.type) {
            case T::PointerDown:
                lines += at + "press " + pos(e.position) + of + "\n";
                break;
            case T::PointerMove:
                lines += at + "move " + pos(e.position) + of + "\n";
                break;
            case T::PointerUp:
                lines += at + "release " + pos(e.position) + of + "\n";
                break;
            case T::TouchDown:
                lines += at + finger + "down " + pos(e.position) + "\n";
                break;
            case T::TouchMove:
                lines += at + finger + "move " + pos(e.position) + "\n";
                break;
            case T::TouchUp:
                lines += at + finger + "up " + pos(e.position) + "\n";
                break;
            case T::Back:
                lines += at + "key escape\n";
                break;
        }
    }
    for (AppEvent e : app) {
        lines += at +
                 (e == AppEvent::Pause    ? "background"
                  : e == AppEvent::Resume ? "foreground"
                                          : "quit") +
                 "\n";
        // Tells finish() that the script already has its end line.
        if (e == AppEvent::Quit) quitAt_ = frame_;
    }
    if (lines.empty()) return;
    // The frame's lines go in as one piece, so a full text keeps all of a frame or none of it.
    add(lines);
    // Hands the frame to the system at once, so that it is in the file even if the process dies
    // before finish().
    if (file_) std::fflush(file_);
}

void InputRecorder::note(const std::string& text) {
    add("# at frame " + std::to_string(frame_) + ": " + text + "\n");
}

// May be called again, as the destructor does; only the first call acts.
void InputRecorder::finish() {
    if (finished_) return;
    finished_ = true;
    if (!file_) return;
    // The frame whose lines no longer fitted may itself have set quitAt_, though its quit was
    // never written, so a stopped recording gets the end line regardless.
    if ((!quitAt_ || stoppedAt_) && lastFrame() > 0) {
        char line[32];
        const size_t n = formatQuitLine(lastFrame(), line);
        std::fwrite(line, 1, n, file_);
    }
    std::fclose(file_);
    file_ = nullptr;
}

// Digits come out last first, so they are gathered and then copied backwards: 5120 is stored as 0,
// 2, 1, 5 and gives "at 5120 quit\n", 13 bytes. The largest frame has 20 digits, 29 bytes in all.
// No terminating zero is written; use the length.
size_t formatQuitLine(uint64_t frame, char* out) {
    char digits[24];
    size_t n = 0;
    do {
        digits[n++] = char('0' + frame % 10);
        frame /= 10;
    } while (frame && n < sizeof digits);
    size_t len = 0;
    for (const char c : {'a', 't', ' '}) out[len++] = c;
    while (n) out[len++] = digits[--n];
    for (const char c : {' ', 'q', 'u', 'i', 't', '\n'}) out[len++] = c;
    return len;
}

}  // namespace tamago
