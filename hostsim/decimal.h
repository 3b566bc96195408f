// Numbers as the command line and scenario files write them.
#pragma once

#include <optional>
#include <string_view>

// A finite decimal number such as 500, -0.25 or 1250.5; none for anything else.
std::optional<double> ParseDecimal(std::string_view text);
