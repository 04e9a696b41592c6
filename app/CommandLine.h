// The program's options, in one table: each option's name, argument, help and the commands that take
// it. The parsers of `tamago`, `tamago sim`, `tamago save` and `tamago report` read the command line
// against it, their usage texts are printed from it, and the README's command-line block is checked
// against it (tests/e2e/CommandLineTest.cpp). A new option is one row of optionTable() (CommandLine.cpp)
// and its case in its command's parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamago {

// The commands, as bits of OptionSpec::commands.
enum CommandBits : unsigned {
    kPlay = 1,          // tamago [options]
    kSim = 2,           // tamago sim
    kCalibrate = 4,     // tamago sim --calibrate FILE...
    kSaveShow = 8,      // tamago save show
    kSaveSet = 16,      // tamago save set
    kReport = 32,       // tamago report
    kSaveExport = 64,   // tamago save export FILE
    kSaveImport = 128,  // tamago save import FILE
};

struct OptionSpec {
    const char* name;      // "--frames"
    const char* argument;  // "N"; "" for an option that takes no value
    unsigned commands;     // CommandBits
    const char* help;      // one or more lines ("\n" between them)
};
const std::vector<OptionSpec>& optionTable();

// The row of `name` for `command`; none when the command does not take it.
const OptionSpec* findOption(std::string_view name, unsigned command);

struct GivenOption {
    std::string name;   // as in the table; "--help" for -h too
    std::string value;  // empty for an option that takes none
};

// Reads `args` against the table for `command`. Anything not starting with "-" is refused unless
// `positional` collects it. A value may not start with "--" (a forgotten value takes the next
// option's name otherwise). On a mistake: none, with `error` set to one sentence; `hint` follows the
// unknown option's name (" (see tamago sim --help)").
std::optional<std::vector<GivenOption>> readCommandLine(const std::vector<std::string>& args,
                                                        unsigned command, const std::string& hint,
                                                        std::string& error,
                                                        std::vector<std::string>* positional = nullptr);

// The usage lines of the command's options, two spaces in, help from the 28th column.
std::string optionsHelp(unsigned command);

// The synopsis line of each command and its options' help, in the order of the README's block.
std::string commandLineHelp();

}  // namespace tamago
