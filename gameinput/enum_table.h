// Tables indexed by an enum, or by a position of their own: each row names
// its enum value or position, and a row looked up by it must stand at its
// index.
#pragma once

#include <cstddef>

// Whether every row of `table` stands at the index of its `key`; for a
// static_assert beside the table.
template <typename Row, std::size_t N, typename Key>
constexpr bool IndexedByEnum(const Row (&table)[N], Key Row::*key) {
    for (std::size_t at = 0; at < N; ++at) {
        if (static_cast<std::size_t>(table[at].*key) != at) return false;
    }
    return true;
}
