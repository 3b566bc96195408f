// Standard input as bytes, read without the C library's streams, whose locks
// a read that never returns would hold when the program ends.
#pragma once

#include <string>

// Blocks until some bytes come; false at the end of the input or on an error.
bool ReadStandardInput(std::string& bytes);
