// The recording of a session's input and its header.
#include "app/InputRecorder.h"

#include <cinttypes>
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

const char* languageOption(SystemLanguage lang) {
    switch (lang) {
        case SystemLanguage::Japanese:
            return "ja";
        case SystemLanguage::ChineseTraditional:
            return "zh-Hant";
        case SystemLanguage::ChineseSimplified:
            return "zh-Hans";
        case SystemLanguage::Chinese:
            return "zh";
        case SystemLanguage::English:
            return "en";
        case SystemLanguage::Other:
            break;
    }
    return "C";
}

}  // namespace

std::vector<std::string> recordedOptionWords(const RecordedSettings& s) {
    std::vector<std::string> w = {"--seed", std::to_string(s.seed), "--size",
                                  std::to_string(s.width) + "x" + std::to_string(s.height)};
    const RectF full{0, 0, float(s.width), float(s.height)};
    const RectF& a = s.safeArea;
    if (a.x != full.x || a.y != full.y || a.w != full.w || a.h != full.h) {
        // --safe-area counts from the top-left.
        w.push_back("--safe-area");
        w.push_back(exact(a.x) + "," + exact(double(s.height) - a.y - a.h) + "," + exact(a.w) + "," +
                    exact(a.h));
    }
    w.insert(w.end(),
             {"--lang", languageOption(s.language), "--ads", s.ads, "--ads-delay", exact(s.adsDelay)});
    if (!s.scene.empty()) w.insert(w.end(), {"--scene", s.scene});
    return w;
}

std::string recordingHeader(const RecordedSettings& s, const std::vector<std::string>& commandLine,
                            const std::string& device, const std::string& windowNote) {
    std::string h = "#@ tamago " TAMAGO_VERSION " recording\n#@ options";
    for (const auto& w : recordedOptionWords(s)) h += " " + w;
    h += "\n#@ command";
    for (const auto& w : commandLine) {
        std::string clean;
        for (char c : w) clean += (c == '\n' || c == '\r') ? ' ' : c;
        h += " " + clean;
    }
    h += "\n#@ device " + (device.empty() ? std::string("window") : device) + "\n";
    if (!windowNote.empty()) h += "#@ screen " + windowNote + "\n";
    return h + "# a replay: tamago --headless --input THIS_FILE [--trace FILE]\n";
}

std::vector<std::string> withRecordedOptions(const InputScript& script,
                                             const std::vector<std::string>& args) {
    std::vector<std::string> out;
    for (const std::string& line : script.header) {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word != "options") continue;
        while (in >> word) out.push_back(word);
    }
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

InputRecorder::InputRecorder(const std::string& header) : text_(kMaxBytes, false) {
    text_.append(header);
}

InputRecorder::~InputRecorder() {
    finish();
}

bool InputRecorder::openFile(const std::string& file) {
    file_ = std::fopen(file.c_str(), "w");
    if (!file_) return false;
    const std::string kept = text_.str();
    std::fwrite(kept.data(), 1, kept.size(), file_);
    std::fflush(file_);
    return true;
}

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
    ++frame_;
    if (stoppedAt_) return;
    const std::string at = "at " + std::to_string(frame_) + " ";
    std::string lines;
    auto pos = [&](Vec2 p) { return exact(p.x) + " " + exact(double(screenHeight) - double(p.y)); };
    using T = InputEvent::Type;
    for (const InputEvent& e : input) {
        const std::string finger = "touch " + std::to_string(e.touchId) + " ";
        switch (e.type) {
            case T::PointerDown:
                lines += at + "press " + pos(e.position) + "\n";
                break;
            case T::PointerMove:
                lines += at + "move " + pos(e.position) + "\n";
                break;
            case T::PointerUp:
                lines += at + "release " + pos(e.position) + "\n";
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
        if (e == AppEvent::Quit) quitAt_ = frame_;
    }
    if (lines.empty()) return;
    add(lines);
    if (file_) std::fflush(file_);
}

void InputRecorder::note(const std::string& text) {
    add("# at frame " + std::to_string(frame_) + ": " + text + "\n");
}

void InputRecorder::finish() {
    if (finished_) return;
    finished_ = true;
    if (!file_) return;
    if ((!quitAt_ || stoppedAt_) && lastFrame() > 0) {
        char line[32];
        const size_t n = formatQuitLine(lastFrame(), line);
        std::fwrite(line, 1, n, file_);
    }
    std::fclose(file_);
    file_ = nullptr;
}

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
