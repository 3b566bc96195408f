#include "debug_capture.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace debug_capture {
namespace {

std::vector<std::u16string>& Store() {
    static auto* lines = new std::vector<std::u16string>;
    return *lines;
}

#if defined(_WIN32)
bool receivedNarrow = false;

constexpr DWORD kDebugPrint = 0x40010006;      // text in the ANSI code page
constexpr DWORD kDebugPrintWide = 0x4001000A;  // UTF-16 text

std::u16string FromAnsi(const char* text, std::size_t length) {
    if (length == 0) return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), size);
    return std::u16string(wide.begin(), wide.end());
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    if (record.ExceptionCode == kDebugPrintWide && record.NumberParameters >= 2) {
        // The length counts the terminating NUL.
        const auto* text = reinterpret_cast<const char16_t*>(record.ExceptionInformation[1]);
        const std::size_t length = record.ExceptionInformation[0];
        Store().emplace_back(text, length > 0 ? length - 1 : 0);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (record.ExceptionCode == kDebugPrint && record.NumberParameters >= 2) {
        const auto* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
        const std::size_t length = record.ExceptionInformation[0];
        Store().push_back(FromAnsi(text, length > 0 ? length - 1 : 0));
        receivedNarrow = true;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}
#endif

}  // namespace

void Install() {
#if defined(_WIN32)
    static const PVOID handler = AddVectoredExceptionHandler(1, OnException);
    (void)handler;
#endif
}

void Clear() { Store().clear(); }

const std::vector<std::u16string>& Lines() { return Store(); }

std::u16string AsReceived(const std::u16string& text) {
#if defined(_WIN32)
    if (receivedNarrow && !text.empty()) {
        const std::wstring wide(text.begin(), text.end());
        const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0,
                                             nullptr, nullptr);
        std::string narrow(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), narrow.data(), size, nullptr,
                            nullptr);
        return FromAnsi(narrow.c_str(), narrow.size());
    }
#endif
    return text;
}

}  // namespace debug_capture

#if !defined(_WIN32)
// Found by the module's native debugger-output stand-in.
extern "C" __attribute__((visibility("default"))) void ReceiveDebugOutputW(const char16_t* text) {
    debug_capture::Store().emplace_back(text);
}
#endif
