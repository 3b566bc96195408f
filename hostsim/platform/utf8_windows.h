// UTF-16 text of the Windows calls as the UTF-8 the simulator writes, and back.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

inline std::wstring Wide(std::string_view text) {
    const int length = static_cast<int>(text.size());
    // The first call has no buffer and only counts. The length is passed, so no terminator is
    // counted: the two bytes of "é" give a size of 1. Empty text or a failed call gives 0, and so
    // an empty string.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, converted.data(), size);
    return converted;
}

inline std::string Utf8(std::wstring_view text) {
    const int length = static_cast<int>(text.size());
    // With CP_UTF8 the last two arguments must be null, or the call fails.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, converted.data(), size, nullptr, nullptr);
    return converted;
}
