// Which GameInput runtime the module loaded into this process: the first
// thing to know about a report from a real machine. The module picks and
// loads it by itself; this only looks at what is loaded.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct LoadedRuntime {
    std::string path;                    // its full path, in UTF-8
    std::optional<std::string> version;  // the file version of its version resource, "1.2.3.4"; none without one
    bool standIn = false;                // natively it is always the project's stand-in
};

// None while no runtime is loaded (the module found none).
std::optional<LoadedRuntime> FindLoadedRuntime();

// The file version of a file's version resource, "A.B.C.D", as the runtime's
// is read; none without one, and natively, where files have none.
std::optional<std::string> FileVersionOf(const std::string& utf8Path);

// The runtime files the module's lookup finds now, in the order it tries
// them (full paths): those it could not load, when none is loaded.
std::vector<std::string> RuntimeFilesFound();
