// The option table is the one statement of the command line: the README's block is printed from it, and
// every option it gives the program is one the program's parser reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/Options.h"

namespace tamago::apptest {
namespace {

// The fenced block under the README's "## Command line" heading.
std::string readmeCommandLineBlock() {
    std::ifstream in(std::string(TAMAGO_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const size_t heading = s.find("\n## Command line\n");
    if (heading == std::string::npos) return "(no \"## Command line\" heading)";
    const size_t open = s.find("```\n", heading);
    const size_t close = open == std::string::npos ? open : s.find("```", open + 4);
    if (close == std::string::npos) return "(no fenced block under \"## Command line\")";
    return s.substr(open + 4, close - open - 4);
}

TEST(CommandLine, TheReadmeListsTheOptionsOfTheTable) {
    const std::string expected = commandLineHelp();
    const std::string written = readmeCommandLineBlock();
    if (written != expected) {
        const std::string path = std::string(TAMAGO_BINARY_DIR) + "/README-command-line.txt";
        std::ofstream(path) << expected;
        ADD_FAILURE()
            << "README.md's command-line block differs from the option table (app/CommandLine.cpp); "
               "the block the table prints is in "
            << path << ":\n"
            << expected;
    }
}

TEST(CommandLine, EveryOptionOfTheProgramHasItsCaseInTheParser) {
    for (const OptionSpec& o : optionTable()) {
        if (!(o.commands & kPlay)) continue;
        std::vector<std::string> args = {o.name};
        if (*o.argument) args.push_back("1");
        std::string error;
        parseOptions(args, error);
        EXPECT_EQ(error.find("has no case"), std::string::npos) << o.name << ": " << error;
    }
}

}  // namespace
}  // namespace tamago::apptest
