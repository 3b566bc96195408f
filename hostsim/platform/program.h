// What the simulator needs of the operating system as a console program.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name, in UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Output exactly as written: "\n" stays one byte (no "\r\n" on Windows) and
// UTF-8 text shows as such on a console.
void PrepareStandardOutput();

// From now on Ctrl+C only asks the program to stop, so that it can shut the
// module down as a host does: Interrupted() turns true.
void StopOnInterrupt();
bool Interrupted();
