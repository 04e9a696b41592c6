// Reads the score text: directives, instruments, macros and the note tokens of each track.
#include "tools/synth/src/Score.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>

namespace tamago::synth {
namespace {

// Turns score text into a Score in one pass, line by line: parseScore strips comments and splits
// each line into words, and Parser's directive either changes a setting or hands the words to
// token as notes. Notes gather in one list, each pointing at its track's entry in score.patches.
// Cursor, last note length and seed counter carry over from word to word and line to line, so
// instruments, formant paths and tracks must come before the lines that use them. Times stay in
// beats here, so a tempo line may stand anywhere. Bad input ends the parse with a ParseError
// carrying the line number.
constexpr size_t kMaxNotes = 1000000;  // stops runaway macro expansion

std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Succeeds only if the whole text is one finite number: "12x", "inf" and an empty string all
// return false. from_chars takes no leading '+', so that is removed first, which lets "+3"
// through. It also ignores the locale, so the decimal sign is the point on every machine.
bool parseNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

double number(std::string_view s, int line) {
    double v = 0;
    if (!parseNumber(s, v)) throw ParseError(line, "not a number: '" + std::string(s) + "'");
    return v;
}

Wave waveNamed(const std::string& name, int line) {
    static const std::map<std::string, Wave> waves = {{"sine", Wave::Sine},
                                                      {"square", Wave::Square},
                                                      {"triangle", Wave::Triangle},
                                                      {"saw", Wave::Saw},
                                                      {"noise", Wave::Noise}};
    auto it = waves.find(name);
    if (it == waves.end()) throw ParseError(line, "unknown wave '" + name + "'");
    return it->second;
}

// Applies one key=value word to an instrument. Wave and filter take names; the remaining keys take
// numbers and go through a table of member pointers, so a new numeric setting needs just one more
// row. "lp" has two roles: "lp=800" sets the one-pole low-pass frequency, while "filter=lp" picks
// the mode of the state-variable filter.
void setParam(Instrument& in, const std::string& word, int line) {
    auto eq = word.find('=');
    if (eq == std::string::npos) throw ParseError(line, "expected key=value, got '" + word + "'");
    std::string key = word.substr(0, eq);
    std::string value = word.substr(eq + 1);
    if (key == "wave") {
        in.wave = waveNamed(value, line);
        return;
    }
    if (key == "filter") {
        static const std::map<std::string, FilterMode> modes = {{"none", FilterMode::None},
                                                                {"lp", FilterMode::LowPass},
                                                                {"bp", FilterMode::BandPass},
                                                                {"hp", FilterMode::HighPass}};
        auto it = modes.find(value);
        if (it == modes.end()) throw ParseError(line, "unknown filter '" + value + "'");
        in.filter = it->second;
        return;
    }
    static const std::map<std::string, double Instrument::*> fields = {
        {"duty", &Instrument::duty},
        {"a", &Instrument::attack},
        {"d", &Instrument::decay},
        {"s", &Instrument::sustain},
        {"r", &Instrument::release},
        {"vol", &Instrument::volume},
        {"gate", &Instrument::gate},
        {"pitch", &Instrument::pitch},
        {"ptime", &Instrument::pitchTime},
        {"vib", &Instrument::vibrato},
        {"vibrate", &Instrument::vibratoRate},
        {"vibdelay", &Instrument::vibratoDelay},
        {"lp", &Instrument::lowPass},
        {"hp", &Instrument::highPass},
        {"cut", &Instrument::cutoff},
        {"cutto", &Instrument::cutoffEnd},
        {"q", &Instrument::resonance},
        {"echo", &Instrument::echo},
        {"transpose", &Instrument::transpose},
        {"jitter", &Instrument::jitter},
        {"fwidth", &Instrument::formantWidth},
        {"rphase", &Instrument::randomPhase}};
    auto it = fields.find(key);
    if (it == fields.end()) throw ParseError(line, "unknown instrument setting '" + key + "'");
    double v = number(value, line);
    // Pitch and transpose are offsets in semitones and may go down as well as up; the other
    // numbers are times, levels, frequencies or depths.
    if (key != "pitch" && key != "transpose" && v < 0)
        throw ParseError(line, "'" + key + "' must not be negative");
    in.*(it->second) = v;
}

// State of one parse. The maps belong to the text and are dropped at the end; what the notes need
// is copied or indexed into score, which parseScore moves out.
struct Parser {
    Score score;
    std::map<std::string, Instrument> instruments;
    // Index into score.formants for each path name. Defining a name again appends a new path, so
    // instruments that took the earlier index keep the earlier path.
    std::map<std::string, int> formantNames;
    // Macro bodies as unparsed words. They are checked when played, so a body may name a macro
    // defined further down, as long as it exists by the time of use.
    std::map<std::string, std::vector<std::string>> macros;
    int track = -1;       // index into score.patches
    double cursor = 0.0;  // beats into the current track
    // Length in beats for notes and rests that give none: after "C4/2 D4", D4 also lasts 2. Each
    // track line sets it back to 1.
    double lastLength = 1.0;
    // Each note takes the next number, across all tracks. Adding a note therefore shifts the seeds
    // of those after it, and with them whatever is drawn from those seeds.
    unsigned nextSeed = 1;
    int line = 0;

    // Handles one non-empty line. The first word picks the directive; if it matches none and a
    // track is open, the whole line is read as notes, so a new directive name must not look like a
    // note token.
    void directive(const std::vector<std::string>& w) {
        const std::string& cmd = w[0];
        // Here n counts the directive word itself, hence n - 1 in the message. It must run before
        // w[1] and beyond are read.
        auto need = [&](size_t n) {
            if (w.size() < n)
                throw ParseError(line, "'" + cmd + "' needs " + std::to_string(n - 1) + " values");
        };
        if (cmd == "tempo") {
            need(2);
            score.tempo = number(w[1], line);
            if (score.tempo <= 0) throw ParseError(line, "tempo must be positive");
        } else if (cmd == "peak") {
            need(2);
            score.peakDb = number(w[1], line);
            if (score.peakDb > 0) throw ParseError(line, "peak must be at most 0 dBFS");
        } else if (cmd == "loop") {
            need(2);
            score.loopBeats = number(w[1], line);
            if (score.loopBeats <= 0) throw ParseError(line, "loop length must be positive");
        } else if (cmd == "length") {
            need(2);
            score.lengthBeats = number(w[1], line);
        } else if (cmd == "echo") {
            need(4);
            score.echoDelayBeats = number(w[1], line);
            score.echoFeedback = number(w[2], line);
            score.echoLowPass = number(w[3], line);
            if (score.echoDelayBeats <= 0 || score.echoFeedback < 0 || score.echoFeedback >= 1)
                throw ParseError(line, "echo needs a positive delay and a feedback in [0, 1)");
        } else if (cmd == "instr") {
            need(3);
            Instrument in;
            in.wave = waveNamed(w[2], line);
            for (size_t i = 3; i < w.size(); ++i) param(in, w[i]);
            instruments[w[1]] = in;
        } else if (cmd == "define") {
            need(3);
            macros[w[1]] = std::vector<std::string>(w.begin() + 2, w.end());
        } else if (cmd == "track") {
            need(3);
            auto it = instruments.find(w[2]);
            if (it == instruments.end()) throw ParseError(line, "unknown instrument '" + w[2] + "'");
            // A copy, so overrides on the track line leave the named instrument as it was, and a
            // later instr line of the same name does not change this track.
            Instrument in = it->second;
            for (size_t i = 3; i < w.size(); ++i) param(in, w[i]);
            score.patches.push_back(in);
            track = static_cast<int>(score.patches.size()) - 1;
            // Every track starts again at beat 0, so tracks sound together rather than one after
            // another.
            cursor = 0.0;
            lastLength = 1.0;
        } else if (cmd == "group") {
            need(2);
            const auto& groups = loudnessGroups();
            auto it =
                std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return w[1] == g.name; });
            if (it == groups.end()) throw ParseError(line, "unknown loudness group '" + w[1] + "'");
            score.group = it->name;
            // Group and loudness write the same target, so whichever comes later in the text sets
            // the level; the group name stays either way.
            score.loudnessLufs = it->lufs;
        } else if (cmd == "loudness") {
            need(2);
            score.loudnessLufs = number(w[1], line);
            if (score.loudnessLufs > 0 || score.loudnessLufs < -70)
                throw ParseError(line, "loudness must lie between -70 and 0 LUFS");
        } else if (cmd == "formant") {
            need(3);
            FormantPath path;
            for (size_t i = 2; i < w.size(); ++i) path.points.push_back(formantPoint(w[i]));
            // Equal times are allowed and make the path jump. FormantPath::at relies on this order
            // when it searches for a segment.
            for (size_t i = 1; i < path.points.size(); ++i)
                if (path.points[i].time < path.points[i - 1].time)
                    throw ParseError(line, "formant points must not go back in time");
            formantNames[w[1]] = int(score.formants.size());
            score.formants.push_back(std::move(path));
        } else if (cmd == "scatter") {
            need(7);
            if (track < 0) throw ParseError(line, "'scatter' outside a track");
            scatter(w);
        } else if (cmd == "at") {
            need(2);
            if (track < 0) throw ParseError(line, "'at' outside a track");
            cursor = number(w[1], line);
        } else {
            if (track < 0) throw ParseError(line, "unknown directive '" + cmd + "'");
            for (const auto& t : w) token(t, 0);
        }
    }

    // Formant paths are resolved here rather than in setParam because the name table belongs to
    // the parser. The 8 is the length of "formant=".
    void param(Instrument& in, const std::string& word) {
        if (word.rfind("formant=", 0) == 0) {
            auto it = formantNames.find(word.substr(8));
            if (it == formantNames.end())
                throw ParseError(line, "unknown formant path '" + word.substr(8) + "'");
            in.formant = it->second;
            return;
        }
        setParam(in, word, line);
    }

    // "0.12:450,2600,3200": seconds, then the three formant frequencies in Hz.
    FormantPath::Point formantPoint(const std::string& word) {
        FormantPath::Point p{};
        const auto colon = word.find(':');
        if (colon == std::string::npos) throw ParseError(line, "expected time:f1,f2,f3, got '" + word + "'");
        p.time = number(word.substr(0, colon), line);
        std::istringstream parts(word.substr(colon + 1));
        size_t n = 0;
        for (std::string f; std::getline(parts, f, ',');) {
            // Checked before the write, so a fourth value is refused before it could land past the
            // end of hz.
            if (n == 3) throw ParseError(line, "a formant point has three frequencies: '" + word + "'");
            p.hz[n++] = number(f, line);
        }
        if (n != 3 || p.time < 0) throw ParseError(line, "expected time:f1,f2,f3, got '" + word + "'");
        for (double hz : p.hz)
            if (hz < 50 || hz > 16000) throw ParseError(line, "formant frequencies lie in 50-16000 Hz");
        return p;
    }

    // scatter <count> <span> <min len> <max len> <min cut> <max cut> [pitch]: `count` short notes of the
    // track's instrument strewn over `span` beats from the cursor, thick at first and thinning out, each
    // of a random length and filter cut-off (both spread evenly on a log scale) and a random level.
    void scatter(const std::vector<std::string>& w) {
        const double count = number(w[1], line), span = number(w[2], line);
        const double minLen = number(w[3], line), maxLen = number(w[4], line);
        const double minCut = number(w[5], line), maxCut = number(w[6], line);
        // The whole-number and range checks come before the cast to int below, so the cast is
        // exact. They also bound how far one scatter can overshoot kMaxNotes, which is tested
        // after the loop.
        if (count < 1 || count > 10000 || count != std::floor(count))
            throw ParseError(line, "scatter count must be a whole number from 1 to 10000");
        if (span < 0 || minLen <= 0 || maxLen < minLen || minCut <= 0 || maxCut < minCut)
            throw ParseError(line, "scatter needs a span, lengths and cut-offs in rising order");
        double freq = 16000;
        if (w.size() > 7) {
            try {
                freq = noteFrequency(w[7]);
            } catch (const std::invalid_argument& e) {
                throw ParseError(line, e.what());
            }
        }
        // The generator starts from the seed counter, so the same text gives the same scatter each
        // time, while two scatters in one score differ because the notes between them have moved
        // the counter on.
        uint32_t rng = 0x9E3779B9u ^ (nextSeed * 2654435761u);
        auto uniform = [&] {
            rng = rng * 1664525u + 1013904223u;
            // The top 24 bits over 2^24 give a value in [0, 1); the low bits of such a generator
            // repeat with short periods and are dropped.
            return double(rng >> 8) / 16777216.0;
        };
        // Equal ratios are equally likely: between 0.1 and 0.4 a draw of 0.5 gives 0.2, not 0.25.
        // This needs lo above 0, which the checks above ensure.
        auto logBetween = [&](double lo, double hi) { return lo * std::pow(hi / lo, uniform()); };
        for (int i = 0; i < int(count); ++i) {
            Note n;
            // Each note takes four draws in a fixed order: start, length, cut-off, level.
            // Reordering them or adding one changes the sound of existing scores.
            const double u = uniform();
            // Squaring crowds the notes towards the cursor: half of the draws lie under 0.5 and so
            // land in the first quarter of the span.
            n.start = cursor + span * u * u;
            n.length = logBetween(minLen, maxLen);
            n.cutoff = logBetween(minCut, maxCut);
            n.volume = 0.4 + 0.6 * uniform();
            n.freq = n.freqEnd = freq;
            n.seed = nextSeed++;
            n.patch = track;
            score.notes.push_back(n);
        }
        if (score.notes.size() > kMaxNotes) throw ParseError(line, "more than a million notes");
        cursor += span;
    }

    // Reads one word as a bar line, a macro call or a note, chord, slide or rest, and moves the
    // cursor by the length. Needs an open track, which directive checks before calling. Bar lines
    // are for the reader only and take no time.
    void token(const std::string& t, int depth) {
        if (t == "|") return;
        if (t[0] == '$') {
            // Stops a macro that calls itself, directly or through others, with an error instead
            // of endless recursion.
            if (depth > 16) throw ParseError(line, "macros nested too deeply");
            std::string name = t.substr(1);
            int times = 1;
            if (auto star = name.find('*'); star != std::string::npos) {
                double n = number(name.substr(star + 1), line);
                if (n < 1 || n != std::floor(n) || n > 1000)
                    throw ParseError(line, "bad repeat count in '" + t + "'");
                times = static_cast<int>(n);
                name = name.substr(0, star);
            }
            auto it = macros.find(name);
            if (it == macros.end()) throw ParseError(line, "unknown macro '" + name + "'");
            // The words go to token, not directive, so a macro can hold notes and other macro
            // calls but cannot open a track or move the cursor with "at".
            for (int i = 0; i < times; ++i)
                for (const auto& inner : it->second) token(inner, depth + 1);
            return;
        }
        // pitches[/length][@volume]; in a chord each pitch may carry its own @volume as well.
        std::string body = t, rest;
        if (auto slash = body.find('/'); slash != std::string::npos) {
            rest = body.substr(slash + 1);
            body = body.substr(0, slash);
        }
        double volume = 1.0;
        if (auto at = rest.find('@'); at != std::string::npos) {
            volume = number(rest.substr(at + 1), line);
            rest = rest.substr(0, at);
        }
        // A slash must be followed by a length: "C4/@0.5" leaves rest empty and is refused by
        // number. Without a slash, lastLength stays as it was.
        if (!rest.empty() || t.find('/') != std::string::npos) {
            lastLength = number(rest, line);
            if (lastLength <= 0) throw ParseError(line, "note length must be positive in '" + t + "'");
        }
        if (body.empty()) throw ParseError(line, "missing pitch in '" + t + "'");
        if (body != "r") {
            const Instrument& in = score.patches[track];
            struct Pitch {
                std::string from, to;
                double volume;
            };
            std::vector<Pitch> pitches;
            auto withVolume = [&](std::string p) {
                double v = volume;
                if (auto at = p.find('@'); at != std::string::npos) {
                    v *= number(p.substr(at + 1), line);
                    p = p.substr(0, at);
                }
                return std::make_pair(p, v);
            };
            if (auto gt = body.find('>'); gt != std::string::npos) {
                auto [to, v] = withVolume(body.substr(gt + 1));
                pitches.push_back({body.substr(0, gt), to, v});
            } else {
                std::istringstream parts(body);
                for (std::string p; std::getline(parts, p, '+');) {
                    auto [name, v] = withVolume(p);
                    pitches.push_back({name, name, v});
                }
            }
            for (const auto& [from, to, v] : pitches) {
                Note n;
                n.start = cursor;
                n.length = lastLength;
                try {
                    // Transposing multiplies the frequency, 12 semitones doubling it, so it works
                    // for literal "f440" pitches too.
                    n.freq = noteFrequency(from) * std::exp2(in.transpose / 12.0);
                    n.freqEnd = noteFrequency(to) * std::exp2(in.transpose / 12.0);
                } catch (const std::invalid_argument& e) {
                    throw ParseError(line, e.what());
                }
                n.volume = v;
                n.seed = nextSeed++;
                n.patch = track;
                score.notes.push_back(n);
                if (score.notes.size() > kMaxNotes) throw ParseError(line, "more than a million notes");
            }
        }
        // Moves once per token, after the chord's notes have all been given the same start. A rest
        // comes straight here, adding no note and using no seed.
        cursor += lastLength;
    }
};

}  // namespace

const std::vector<LoudnessGroup>& loudnessGroups() {
    static const std::vector<LoudnessGroup> groups = {
        {"music", -19.0},                   // the three tunes, under the effects
        {"impact", -14.0},                  // the crack, the break, the guarded clang: what a strike did
        {"strike", -19.5},                  // the strikes, under what they do (that the player hears)
        {"alert", -16.0},                   // the son's shout, the mother's anger, mood changes
        {"sparkle", -16.0}, {"ui", -16.5},  // buttons, ticks, dings
    };
    return groups;
}

// Finds the first segment ending at or after the given time and blends its ends. With 500 Hz at 0
// s and 700 Hz at 0.2 s, 0.05 s gives u = 0.25 and 550 Hz. Where two points share a time, the
// earlier one holds at that instant and the later one just after it. An empty path gives fixed
// middle values.
std::array<double, 3> FormantPath::at(double seconds) const {
    if (points.empty()) return {500, 1500, 2500};
    if (seconds <= points.front().time) return points.front().hz;
    for (size_t i = 1; i < points.size(); ++i) {
        const Point &a = points[i - 1], &b = points[i];
        if (seconds <= b.time) {
            const double u = b.time > a.time ? (seconds - a.time) / (b.time - a.time) : 1.0;
            return {a.hz[0] + u * (b.hz[0] - a.hz[0]), a.hz[1] + u * (b.hz[1] - a.hz[1]),
                    a.hz[2] + u * (b.hz[2] - a.hz[2])};
        }
    }
    return points.back().hz;
}

// Throws std::invalid_argument, having no line number to report; the parser catches it and throws
// a ParseError instead. Note letters are capitals, which keeps the note B apart from the flat sign
// b and F from the literal prefix f.
double noteFrequency(std::string_view name) {
    auto bad = [&] { return std::invalid_argument("bad note '" + std::string(name) + "'"); };
    if (name.size() > 1 && name[0] == 'f') {
        double hz = 0;
        if (!parseNumber(name.substr(1), hz) || hz <= 0 || hz > 22000) throw bad();
        return hz;
    }
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw bad();
    int semi = semis[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#')
        semi++, i++;
    else if (name[i] == 'b')
        semi--, i++;
    double octave = 0;
    // The octave is one whole number from 0 to 9, so "C", "C#" and "C4.5" are all refused.
    if (!parseNumber(name.substr(i), octave) || octave != std::floor(octave) || octave < 0 || octave > 9)
        throw bad();
    // MIDI numbering, where C4 is 60 and A4 is 69, tuned to 440 Hz. Eb3 gives 4 * 12 + 4 - 1 = 51,
    // 18 semitones below A4, or about 155.6 Hz.
    int midi = static_cast<int>(octave + 1) * 12 + semi;
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

Score parseScore(std::string_view text) {
    Parser p;
    std::istringstream in{std::string(text)};
    for (std::string raw; std::getline(in, raw);) {
        // Counted before blank and comment lines are skipped, so error messages match the line
        // numbers an editor shows.
        ++p.line;
        // '#' opens a comment only at the start of a word, so sharps like C#4 survive.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
                raw.erase(i);
                break;
            }
        }
        auto words = splitWords(raw);
        if (!words.empty()) p.directive(words);
    }
    // A member of a local is not moved implicitly on return; without std::move the whole note list
    // would be copied.
    return std::move(p.score);
}

}  // namespace tamago::synth
