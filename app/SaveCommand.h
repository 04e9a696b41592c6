// `tamago save show|set ...`: reads or changes the save file through the game's own progress store.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tamago {

// argv starts at the word after "save". Answers the process exit code.
int runSaveCommand(int argc, char** argv, const std::filesystem::path& exe);
// The same from words, for tools and tests that run it in-process.
int runSaveCommand(std::vector<std::string> args, const std::filesystem::path& exe);

}  // namespace tamago
