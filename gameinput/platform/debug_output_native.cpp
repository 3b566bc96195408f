// Native stand-ins. The "debugger" is a function that the hosting program may
// export under the name below (tests and the host simulator do); it is found
// in the process's global symbols, so the module needs no setup call for it.
#include "debug_output.h"

#include <dlfcn.h>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[at]; a malformed sequence consumes its
// maximal valid prefix (at least one byte) and yields U+FFFD.
char32_t DecodeUtf8(const unsigned char* text, int length, int& at) {
    const unsigned char lead = text[at++];
    if (lead < 0x80) {
        return lead;
    }
    int continuation = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;    // overlong
        if (lead == 0xED) high = 0x9F;   // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;    // overlong
        if (lead == 0xF4) high = 0x8F;   // beyond U+10FFFF
    } else {
        return kReplacement;
    }
    for (int i = 0; i < continuation; ++i) {
        if (at >= length || text[at] < low || text[at] > high) {
            return kReplacement;
        }
        codePoint = (codePoint << 6) | (text[at++] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return codePoint;
}

using DebugListener = void (*)(const char16_t* text);

}  // namespace

int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t /*flags*/, const char* text, int textLength,
                        WideChar* output, int outputLength) {
    if (codePage != kCodePageUtf8 || text == nullptr || textLength <= 0) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int written = 0;
    for (int at = 0; at < textLength;) {
        const char32_t codePoint = DecodeUtf8(bytes, textLength, at);
        const int units = codePoint >= 0x10000 ? 2 : 1;
        if (outputLength > 0) {
            if (written + units > outputLength) {
                return 0;  // as Windows: the buffer is too small
            }
            if (units == 2) {
                output[written] = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
                output[written + 1] = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            } else {
                output[written] = static_cast<char16_t>(codePoint);
            }
        }
        written += units;
    }
    return written;
}

void OutputDebugStringW(const WideChar* text) {
    static const auto listener =
        reinterpret_cast<DebugListener>(dlsym(RTLD_DEFAULT, "ReceiveDebugOutputW"));
    if (listener != nullptr) {
        listener(text);
    }
}

}  // namespace platform
