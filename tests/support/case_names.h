// Readable names for the cases of a parameterised test, which GoogleTest
// takes only as letters, digits and underscores: each case's sentence with
// its words run together ("a newer play-effect" gives "ANewerPlayEffect").
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

inline std::string CaseName(const std::string& sentence) {
    std::string name;
    bool wordStarts = true;
    for (const char c : sentence) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte)) {
            wordStarts = true;
            continue;
        }
        name.push_back(wordStarts ? static_cast<char>(std::toupper(byte)) : c);
        wordStarts = false;
    }
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases with a `name`.
struct NamedCase {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param.name);
    }
};
