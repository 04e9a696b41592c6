// `tamago sim --rounds N ...`: bot rounds headless without drawing, and the score distribution.
#pragma once

#include <filesystem>

namespace tamago {

// argv starts at the word after "sim". Answers the process exit code.
int runSimCommand(int argc, char** argv, const std::filesystem::path& exe);

}  // namespace tamago
