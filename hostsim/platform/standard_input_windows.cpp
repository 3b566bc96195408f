#include "standard_input.h"

#include <windows.h>

bool ReadStandardInput(std::string& bytes) {
    // A console gives the typed line with its "\r\n"; a pipe or a file its bytes.
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return false;
    char buffer[512];
    DWORD count = 0;
    if (!ReadFile(input, buffer, sizeof buffer, &count, nullptr) || count == 0) return false;
    bytes.assign(buffer, count);
    return true;
}
