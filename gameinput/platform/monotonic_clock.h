// The clock effects are timed by: monotonic, in microseconds from an
// arbitrary start. The module reads it at each host call and starts no
// timer or thread of its own.
#pragma once

#include <cstdint>

namespace platform {

std::int64_t MonotonicMicroseconds();

}  // namespace platform
