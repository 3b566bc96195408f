// JSON values of the module and their one text form.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

using JsonValue = nlohmann::json;

// The payload text: compact, members in key order, non-ASCII unescaped. A
// string that is not valid UTF-8 has each bad sequence written as U+FFFD, so
// one bad name cannot stop the whole report; valid text is written as is.
std::string ToJsonText(const JsonValue& document);
