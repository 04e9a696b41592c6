// `tamago save show|set ...`: reads or changes the save file through the game's own progress store.
#pragma once

#include <filesystem>

namespace tamago {

// argv starts at the word after "save". Answers the process exit code.
int runSaveCommand(int argc, char** argv, const std::filesystem::path& exe);

}  // namespace tamago
