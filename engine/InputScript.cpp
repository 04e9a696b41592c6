// Parser of the input script.
#include "engine/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tamago {

namespace {

// A word of the script as it may appear in a message: control bytes as \xNN, at most 40 bytes.
std::string quoted(const std::string& word) {
    // Counts bytes of the word, not of the result: 40 control bytes become 160 characters.
    constexpr size_t kMax = 40;
    std::string out = "\"";
    for (size_t i = 0; i < word.size() && i < kMax; ++i) {
        // Made unsigned because a plain char may be signed: a byte from 0x80 up would then be
        // negative, pass for a control byte and index before the digits.
        const auto c = static_cast<unsigned char>(word[i]);
        if (c < 0x20 || c == 0x7F) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            // The high four bits come first, then the low four: 0x1B gives 1 and 11, written as
            // \x1b.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (word.size() > kMax) out += "...";
    return out + "\"";
}

}  // namespace

// Reads each line as "at", a frame number, a verb and the verb's arguments. Events gather in a
// local script that replaces `out` only at the end, so a failure at any line leaves `out` as it
// was. `error` is written only on failure. An empty text gives an empty script and succeeds.
bool InputScript::parse(const std::string& text, InputScript& out, std::string& error) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& msg) {
        error = "line " + std::to_string(number) + ": " + msg;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Tested before comments are cut, which would otherwise remove the header line as well.
        // The mark must be the first two characters of the line.
        if (line.starts_with("#@")) {
            // Skips the spaces after the mark; a line with nothing more is kept as an empty header
            // entry, so the entries still match the header lines one to one.
            const size_t from = line.find_first_not_of(' ', 2);
            script.header.push_back(from == std::string::npos ? std::string() : line.substr(from));
            continue;
        }
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string at, verb;
        // No word at all means a blank line or one that held only a comment.
        if (!(in >> at)) continue;
        if (at != "at") return fail("expected \"at FRAME ...\"");
        long long frame = 0;
        // Read as a signed number so that -1 is refused here; an unsigned read would wrap it round
        // to a huge frame.
        if (!(in >> frame) || frame < 1) return fail("expected a frame number of 1 or more");
        if (!(in >> verb)) return fail("expected an event after the frame number");
        ScriptEvent e;
        e.frame = static_cast<uint64_t>(frame);
        // A finger that goes down lies on the screen; one dragged on may leave it (a recording keeps
        // where the pointer went, to the left of or above the window too).
        auto coords = [&](bool onScreen) {
            if (!(in >> e.x >> e.y) || !std::isfinite(e.x) || !std::isfinite(e.y)) return false;
            return !onScreen || (e.x >= 0 && e.y >= 0);
        };
        if (verb == "tap" || verb == "press" || verb == "release" || verb == "move") {
            const bool down = verb == "tap" || verb == "press";
            if (!coords(down))
                return fail(verb + (down ? " needs two coordinates of 0 or more" : " needs two coordinates"));
            e.kind = verb == "release" ? ScriptEvent::Kind::Release
                     : verb == "move"  ? ScriptEvent::Kind::Move
                                       : ScriptEvent::Kind::Press;
            // A finger's pointer events name it, as the touch events of the same finger do.
            if (std::string word; verb != "tap" && (in >> word)) {
                // A tap never gets here, so a finger named after its coordinates is refused by the
                // check for leftover words below.
                if (word != "finger" || !(in >> e.touchId))
                    return fail("unexpected " + quoted(word) +
                                " (only \"finger N\" may follow the coordinates)");
            }
            script.events.push_back(e);
            if (verb == "tap") {
                // A tap at frame 30 becomes a press in 30 and a release in 31, at the same place.
                ScriptEvent up = e;
                up.frame += 1;
                up.kind = ScriptEvent::Kind::Release;
                script.events.push_back(up);
            }
        } else if (verb == "touch") {
            std::string phase;
            if (!(in >> e.touchId >> phase)) return fail("touch needs a finger number and down, move or up");
            if (phase != "down" && phase != "move" && phase != "up")
                return fail("touch expects down, move or up, not " + quoted(phase));
            // The phase must be known before the coordinates are read, as only a finger going down
            // is held to 0 or more.
            if (!coords(phase == "down"))
                return fail(phase == "down" ? "touch down needs two coordinates of 0 or more"
                                            : "touch needs two coordinates");
            e.kind = phase == "down"   ? ScriptEvent::Kind::TouchDown
                     : phase == "move" ? ScriptEvent::Kind::TouchMove
                                       : ScriptEvent::Kind::TouchUp;
            script.events.push_back(e);
        } else if (verb == "key") {
            std::string key;
            if (!(in >> key) || key != "escape") return fail("only \"key escape\" is known");
            e.kind = ScriptEvent::Kind::Back;
            script.events.push_back(e);
        } else if (verb == "background" || verb == "foreground" || verb == "quit") {
            e.kind = verb == "background"   ? ScriptEvent::Kind::Background
                     : verb == "foreground" ? ScriptEvent::Kind::Foreground
                                            : ScriptEvent::Kind::Quit;
            script.events.push_back(e);
        } else {
            return fail("unknown event " + quoted(verb));
        }
        std::string rest;
        // Anything left after a complete event fails the line instead of being ignored.
        if (in >> rest) return fail("unexpected " + quoted(rest));
    }
    // The player stops at the first event of a later frame, so the order must rise, and a tap's
    // release can stand ahead of the next line's event. A tap and then a key, both at frame 5, are
    // stored as 5, 6, 5 and sorted to 5, 5, 6. The stable sort keeps events of one frame in the
    // order they were written.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    out = std::move(script);
    return true;
}

}  // namespace tamago
