// The option table and the reader every command's parser shares.
#include "app/CommandLine.h"

namespace tamago {

namespace {

// Lets a table row apply to all four save commands at once; a row for just one of them names that
// command's own bit.
constexpr unsigned kSave = kSaveShow | kSaveSet | kSaveExport | kSaveImport;

// The synopsis of each command and what it does, in the order the help lists them.
struct CommandLine {
    // One bit of CommandBits, passed to optionsHelp() to pick the rows listed under the synopsis.
    unsigned command;
    const char* synopsis;
    // Lines separated by "\n". An empty text prints no description, but the pointer must not be
    // null, since commandLineHelp() reads its first character.
    const char* about;
};
constexpr CommandLine kCommands[] = {
    {kPlay, "tamago [options]", ""},
    {kSim, "tamago sim --rounds N [options]",
     "bot rounds without drawing: score percentiles, round length, mood\n"
     "stages, dishes per score band, a histogram (scores.png, scores.svg)"},
    {kCalibrate, "tamago sim --calibrate FILE... [options]",
     "measures recorded play against each strike (reaction from the\n"
     "wind-up's start, spread, misses, extra taps) and prints the --bot\n"
     "settings that play like it, with the score percentiles of both"},
    {kReport, "tamago report [options]", "the running window writes a bug report, as F12 in it does"},
    {kSaveShow, "tamago save show [options]",
     "best score, unlocked dishes and the save file's path (changes nothing)"},
    {kSaveSet, "tamago save set [options]", "changes the save (tamago save --help)"},
    {kSaveExport, "tamago save export FILE [options]",
     "the save's 8192 bytes into FILE (outside the data folder), to carry"},
    {kSaveImport, "tamago save import FILE [options]",
     "such a file as the progress; the save it replaces is kept as the previous\n"
     "generation; a file that is not a whole save is refused, changing nothing"},
};

// Counted from 0: 27 characters stand before the help text, which therefore starts in the 28th
// column.
constexpr size_t kHelpColumn = 27;

}  // namespace

// Built on the first call and unchanged afterwards, so the row pointers that findOption() hands
// out stay valid for the rest of the run.
const std::vector<OptionSpec>& optionTable() {
    // A name may have several rows when its meaning differs by command, as --seed does for playing
    // and for the simulated rounds. Their command bits must not overlap, because findOption()
    // takes the first match and a later row would be hidden. An option without a value has "" as
    // its argument, not null, since the readers look at the first character. Row order is the
    // order of the help.
    static const std::vector<OptionSpec> table = {
        {"--scene", "NAME", kPlay,
         "start in scene NAME (default: the title screen, game_title). The game's\n"
         "scenes: game_title, game_main, Scene/game_result, game_collection; the\n"
         "living references: engine_demo, library_demo, event_demo, story_demo"},
        {"--watch", "", kPlay,
         "a scene on the story component (story_demo and any scene of yours):\n"
         "reassemble its script when the source is saved and go on where it was\n"
         "playing (call stack, variables and flags kept); errors show on screen,\n"
         "and what it assembled is written into the resources for later runs\n"
         "(development builds; the package and the browser build carry no assembler)"},
        {"--headless", "", kPlay,
         "run without a window at a fixed step of the screen's rate (1/60 s, the\n"
         "result screen 1/30 s)"},
        {"--frames", "N", kPlay, "stop after N frames"},
        {"--input", "FILE", kPlay, "headless input script (see below)"},
        {"--trace", "FILE", kPlay, "write one JSON line per frame (frame, scene, time scale, state)"},
        {"--audio-out", "FILE.wav", kPlay,
         "headless: record what the mixer plays, through the same mixer and master\n"
         "limiter as a window (44.1 kHz 16-bit stereo, 735 samples per frame: frame\n"
         "F's sounds start at sample (F-1)*735); same seed and input, same file.\n"
         "tools/synth/mix_table.py reads two recordings (the second with the\n"
         "effects slider at 0) and prints true peak, clipping, integrated loudness,\n"
         "effects over music and, given the audio folder, each crack and clang\n"
         "over its strike (400 and 150 ms) and each tune's repetition length"},
        {"--record", "FILE", kPlay,
         "write the session's input as an input script; tamago --headless\n"
         "--input FILE replays it to the frame (its header carries the seed,\n"
         "the screen, the language and the ad settings)"},
        {"--screenshot-every", "K", kPlay, "headless: save a PNG every K frames into --out"},
        {"--screenshot-at", "F1,F2", kPlay, "headless: save PNGs of these frames into --out"},
        {"--out", "DIR", kPlay, "folder for screenshots, scene dumps and draw lists"},
        {"--seed", "N", kPlay, "seed the random numbers (reproducible runs)"},
        {"--data-dir", "DIR", kPlay | kSave | kReport, "folder of the save file and settings"},
        {"--resources", "DIR", kPlay | kSave, "resource folder (default: beside the program)"},
        {"--lang", "ja|zh-Hant|zh-Hans|zh|en", kPlay, "override the system language"},
        {"--size", "WxH", kPlay, "window or screen size in pixels (default 540x960)"},
        {"--safe-area", "X,Y,W,H", kPlay, "safe area in pixels from the top-left"},
        {"--device", "NAME|list", kPlay,
         "size and safe area of a device shape (phone, phone-notch,\n"
         "phone-punch-hole, tablet); list prints the table"},
        {"--ads", "fill|nofill|fail", kPlay,
         "outcome of the simulated test ad network's loads (default fill)"},
        {"--ads-delay", "SECONDS", kPlay, "load time of the simulated ads (default 1 s, headless 0)"},
        {"--dump-at", "F1,F2", kPlay,
         "write the scene tree at the end of these frames into --out\n"
         "(scene-F.json: paths, active flags, screen rectangles, fields)"},
        {"--draw-list-at", "F1,F2", kPlay,
         "headless: write what these frames draw, as sprites, with their\n"
         "pictures' pixels, into --out (draws.txt, draws-pictures.bin)"},
        {"--bot", "KEY=VALUE,...", kPlay | kSim,
         "a bot plays the rounds through the same input as a finger:\n"
         "reaction=MS, jitter=MS, miss=0..1, until=SCORE, offer=accept|decline,\n"
         "video=watch|skip, rounds=N, then=quit|stay"},
        {"--rounds", "N", kSim | kCalibrate, "rounds to play (sim: 1 to 1000000; calibrate: default 40)"},
        {"--seed", "S", kSim | kCalibrate, "seed of the rounds (default 1)"},
        {"--ads", "fill|nofill", kSim, "outcome of the simulated ads (default fill)"},
        {"--trace", "FILE", kSim, "write the rounds' trace, one JSON line per frame"},
        {"--out", "DIR", kSim,
         "write scores.png and scores.svg: the histogram with its axes, the dish\n"
         "bands, the percentiles and the mood stages"},
        {"--json", "", kSim, "print the summary as JSON"},
        {"--max-minutes", "M", kSim,
         "a round still going after M minutes of game time (default 30) is\n"
         "stopped and counted apart"},
        {"--record", "FILE", kSim,
         "(with --rounds 1) write the bot's round as a recording, as tamago --record"},
        {"--best", "N", kSaveSet, "set the best score (0-99999)"},
        {"--unlock", "A,B,...", kSaveSet, "unlock these dishes (numbers 0-41)"},
        {"--lock", "A,B,...", kSaveSet, "lock these dishes again"},
        {"--help", "", kPlay | kSim | kCalibrate | kSave | kReport, "print this help"},
    };
    return table;
}

// The command is part of the match: "--seed" with kPlay finds the row that takes N, with
// kCalibrate the one that takes S, and with kReport none. If several command bits are passed, the
// first row sharing any of them wins.
const OptionSpec* findOption(std::string_view name, unsigned command) {
    for (const OptionSpec& o : optionTable())
        if ((o.commands & command) && name == o.name) return &o;
    return nullptr;
}

std::optional<std::vector<GivenOption>> readCommandLine(const std::vector<std::string>& args,
                                                        unsigned command, const std::string& hint,
                                                        std::string& error,
                                                        std::vector<std::string>* positional) {
    std::vector<GivenOption> out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Values of options do not reach this test, because the option before them has already
        // consumed them. A lone "-" is not collected either; it goes on to the lookup and is
        // refused as unknown.
        if (positional && !a.starts_with("-")) {
            positional->push_back(a);
            continue;
        }
        // The whole word is looked up, so "--rounds=5" is an unknown option; the value has to be a
        // word of its own.
        const OptionSpec* spec = findOption(a == "-h" ? "--help" : a, command);
        if (!spec) {
            error = "unknown option \"" + a + "\"" + hint;
            return std::nullopt;
        }
        // The name is taken from the table rather than from the word typed, so parsers need to
        // compare with "--help" only, even when -h was given.
        GivenOption given{spec->name, ""};
        if (*spec->argument) {
            // Only a double dash is refused, so a value such as "-5" passes and is left to the
            // parser to judge.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                error = "option " + a + " needs a value";
                return std::nullopt;
            }
            // Steps over the value, so that the loop does not read it again as an option or a
            // positional word.
            given.value = args[++i];
        }
        out.push_back(std::move(given));
    }
    return out;
}

namespace {

// `text`'s lines, the first after `left` (padded to the help column), the others under it.
void appendHelp(std::string& out, std::string left, std::string_view text) {
    // "  --scene NAME" is 14 characters long and gets 13 spaces. A left part of 27 or more, such
    // as --lang with its list of languages, gets three spaces instead, so its first line starts
    // further right while the lines under it keep to the column.
    left += left.size() < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : std::string("   ");
    bool first = true;
    while (true) {
        const size_t nl = text.find('\n');
        out += first ? left : std::string(kHelpColumn, ' ');
        // At the last line `nl` is npos, and substr then takes all that is left. An empty text
        // still prints one line, holding just the left part.
        out += text.substr(0, nl);
        out += '\n';
        first = false;
        // Has to come before the prefix is removed: npos + 1 wraps to 0, nothing would be cut off,
        // and the loop would print the last line forever.
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

}  // namespace

// Rows keep their table order. With several command bits, a name that has a row for each of them
// is listed once per row.
std::string optionsHelp(unsigned command) {
    std::string out;
    for (const OptionSpec& o : optionTable()) {
        if (!(o.commands & command)) continue;
        std::string left = std::string("  ") + o.name;
        if (*o.argument) left += std::string(" ") + o.argument;
        appendHelp(out, left, o.help);
    }
    return out;
}

// An option shared by several commands, such as --help, is printed again under each of them, so
// every block can be read by itself.
std::string commandLineHelp() {
    std::string out;
    for (const CommandLine& c : kCommands) {
        out += std::string(c.synopsis) + "\n";
        // The empty left part is padded to the full column, which lines the description up with
        // the options' help below it.
        if (*c.about) appendHelp(out, "", c.about);
        out += optionsHelp(c.command);
    }
    return out;
}

}  // namespace tamago
