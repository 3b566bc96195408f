// The report written byte by byte, with no JSON document: the floor of what
// a poll's text can cost on this machine. It must match the module's text
// exactly, numbers included, which the benchmark checks before timing.
#pragma once

#include "poll_scene.h"

#include <cstddef>

#include <cstdint>
#include <optional>

// Room for the report of `pads` pads of a scene, whose names are at most 32
// bytes, with their frames.
std::size_t ReportCapacity(std::size_t pads);

// Writes the report at `out` and returns its end; a frame report with `now`.
char* WriteReport(char* out, const PadInput* pads, std::size_t count, std::optional<std::uint64_t> now = std::nullopt);
