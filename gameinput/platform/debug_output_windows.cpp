/*
 * Forwards the platform functions to the Windows calls of the same names.
 */
#include "debug_output.h"

#include <windows.h>

namespace platform {

int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* text, int textLength,
                        WideChar* output, int outputLength) {
    // The leading :: picks the system's function; without it this one would call itself.
    return ::MultiByteToWideChar(codePage, flags, text, textLength, output, outputLength);
}

void OutputDebugStringW(const WideChar* text) { ::OutputDebugStringW(text); }

}  // namespace platform
