// The program (app/main.cpp) as a function: what `tamago` does with its command line, on the backend the
// build links. The desktop's and the page's entry points call it; a test calls it on the dummy backend.
#pragma once

namespace tamago {

int runTamago(int argc, char** argv);

}  // namespace tamago
