// The page's entry point: the program itself (app/main.cpp's runTamago) on the page's backend, with the
// options of the page's address; the desktop's subcommands are not in its code.
#include "app/Program.h"

int main(int argc, char** argv) {
    return tamago::runTamago(argc, argv);
}
