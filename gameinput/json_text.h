// JSON values of the module and their one text form.
#pragma once

#include "json_arena.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Keys, string values and texts, in the values' own memory (longer keys
// such as "vibrationEffects" do not fit in a string's inline buffer).
using JsonString = std::basic_string<char, std::char_traits<char>, JsonAllocator<char>>;

// The library's value with the module's allocator: inside a JsonArena::Scope
// a whole report costs the heap nothing.
using JsonValue =
    nlohmann::basic_json<std::map, std::vector, JsonString, bool, std::int64_t, std::uint64_t, double, JsonAllocator>;

// The payload text: compact, members in key order, non-ASCII unescaped. A
// string that is not valid UTF-8 has each bad sequence written as U+FFFD, so
// one bad name cannot stop the whole report; valid text is written as is.
// The text is drawn from the current arena, as the values are.
JsonString WriteJsonText(const JsonValue& document);
