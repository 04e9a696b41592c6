// The desktop program's entry point: the subcommands (`save`, `sim`, `report`), else the program itself
// (app/main.cpp's runTamago) on the desktop's backend. A page has no command line to name them, and its
// entry (app/PageEntry.cpp) leaves them out of its code.
#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/SaveCommand.h"
#include "app/SessionReport.h"
#include "app/SimCommand.h"

int main(int argc, char** argv) {
    using namespace tamago;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "save" || command == "sim") {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return command == "save" ? runSaveCommand(argc - 2, argv + 2, exe)
                                 : runSimCommand(argc - 2, argv + 2, exe);
    }
    if (command == "report") return runReportCommand(std::vector<std::string>(argv + 2, argv + argc));
    return runTamago(argc, argv);
}
