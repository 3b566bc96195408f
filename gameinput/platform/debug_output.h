// The debugger output of the process and the UTF-8 to UTF-16 conversion it
// needs. On Windows these are the system calls; elsewhere they are stand-ins
// with the same contracts.
#pragma once

#include <cstdint>

namespace platform {

#if defined(_WIN32)
using WideChar = wchar_t;
#else
using WideChar = char16_t;
#endif

inline constexpr std::uint32_t kCodePageUtf8 = 65001;

// As Windows' MultiByteToWideChar: with output size 0 it answers the length
// the result needs; malformed input is not an error without flags, each bad
// sequence becoming U+FFFD.
int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* text, int textLength,
                        WideChar* output, int outputLength);

// As Windows' OutputDebugStringW: the NUL-terminated text goes to whatever
// debugger listens, and nowhere when none does.
void OutputDebugStringW(const WideChar* text);

}  // namespace platform
