// The module's clock in zarvel-gameinput-driven-clock: the driven clock, so
// that what is due follows a test's or a scenario's steps and never the
// machine's time.
#include "driven_clock.h"
#include "gameinput/platform/monotonic_clock.h"

namespace platform {

std::int64_t MonotonicMicroseconds() { return DrivenClockMicroseconds(); }

}  // namespace platform
