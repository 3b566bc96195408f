// The host simulator: runs the module as the host application does, driving
// the GameInput stand-in from a scenario file. See hostsim/README.md.
#include "platform/program.h"
#include "simulation.h"

#include <iostream>

int main(int argc, char** argv) {
    PrepareStandardOutput();
    return RunHostSimulator(CommandLineArguments(argc, argv), std::cout, std::cerr);
}
