// zarvel-gameinput-check: the live mode of the host simulator alone, and its
// field test, for a game developer's or a tester's own machine. It brings no
// GameInput stand-in, so the module finds the runtime that machine really has.
#include "check_program.h"
#include "platform/program.h"

#include <iostream>

int main(int argc, char** argv) {
    PrepareStandardOutput();
    return RunLiveCheck(CommandLineArguments(argc, argv), std::cout, std::cerr);
}
