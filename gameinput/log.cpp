/*
 * Sends each log text, behind one prefix, first to the host as UTF-8 and then to the debugger as
 * UTF-16.
 */
#include "log.h"

#include "extension.h"

#include <climits>

WideString Utf8ToUtf16(std::string_view text) {
    // The length is passed on as an int, so a longer text would not survive the cast below.
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed = platform::MultiByteToWideChar(platform::kCodePageUtf8, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    WideString converted(static_cast<std::size_t>(needed), platform::WideChar{});
    platform::MultiByteToWideChar(platform::kCodePageUtf8, 0, text.data(), length, converted.data(), needed);
    return converted;
}

std::string FormatResultCode(GameInputResult result) { return std::to_string(result); }

void WrapperExtension::Log(std::string_view text, LogLevel level) {
    std::string line;
    line.reserve(kLogPrefix.size() + text.size() + 1);
    line.append(kLogPrefix).append(text);
    host->HostLog(level, line.c_str());

    // Added after the host's call, so only the debugger's copy ends in a newline.
    line.push_back('\n');
    const WideString debugLine = Utf8ToUtf16(line);
    platform::OutputDebugStringW(debugLine.c_str());
}
