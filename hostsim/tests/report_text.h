// Texts of the reports' pad objects as the tests expect them, written by hand
// on purpose: not from the module's keys and layouts, which they check.
#pragma once

#include <string>
#include <string_view>

// A pad's "buttons": one a character of `pressed`, '1' pressed, '0' not.
inline std::string ButtonsText(std::string_view pressed) {
    std::string text = "[";
    for (const char c : pressed) {
        text.append(text.size() > 1 ? "," : "")
            .append(c == '1' ? R"({"pressed":true,"value":1.0})" : R"({"pressed":false,"value":0.0})");
    }
    return text + "]";
}
