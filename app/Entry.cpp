// The `tamago` program's entry point: the program itself is app/main.cpp's runTamago, on the backend
// the build links (platform/desktop or platform/web).
namespace tamago {
int runTamago(int argc, char** argv);
}

int main(int argc, char** argv) {
    return tamago::runTamago(argc, argv);
}
