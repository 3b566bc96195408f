// The simulator's and the check program's exit statuses.
#pragma once

inline constexpr int kRunCompleted = 0;       // the scenario ran to its end; live: "init" answered true
inline constexpr int kModuleUnavailable = 1;  // the module or its export could not be loaded
inline constexpr int kBadInput = 2;           // the command line or the scenario file
inline constexpr int kInitFailed = 3;         // live: "init" answered false
inline constexpr int kFileNotWritten = 4;     // the field test's file could not be written
