// What the module wrote to the debugger output, as a debugger would see it.
#pragma once

#include <string>
#include <vector>

namespace debug_capture {

// Starts listening (idempotent). Natively the module finds the listener by
// itself; on Windows this installs the exception handler a debugger would be.
void Install();
void Clear();
const std::vector<std::u16string>& Lines();

// The text a debugger receives for the given UTF-16 text. Where the system
// hands debuggers the narrow form (Wine), that is the text after its round
// trip through the ANSI code page.
std::u16string AsReceived(const std::u16string& text);

}  // namespace debug_capture
