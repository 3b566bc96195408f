// Helpers of the module's log lines.
#pragma once

#include "platform/debug_output.h"
#include "platform/gameinput_interface.h"

#include <string>
#include <string_view>

inline constexpr std::string_view kLogPrefix = "[GameInput] ";

using WideString = std::basic_string<platform::WideChar>;

// Empty for empty input and when the system cannot convert.
WideString Utf8ToUtf16(std::string_view text);

// A result code as signed decimal: 0x80000000 is -2147483648.
std::string FormatResultCode(GameInputResult result);
