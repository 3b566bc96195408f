// The simulator's output: one record for everything the host sees, written
// as a JSON object a line or as a readable line. Records are JSON objects
// with "kind" ("host", "log", "page-sends", "message", "rumble", "focus", and
// live "runtime") and "t", the scenario time in milliseconds.
#pragma once

#include "report_changes.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

using Record = nlohmann::json;

enum class OutputForm { Readable, Json };

class RecordWriter {
public:
    // `live`: readable lines also show what only a real device can tell
    // (ReportChanges).
    RecordWriter(std::ostream& out, OutputForm form, bool live = false) : out_(out), form_(form), changes_(live) {}

    void Write(const Record& record);
    void Flush() { out_.flush(); }

private:
    std::ostream& out_;
    OutputForm form_;
    ReportChanges changes_;  // the readable form shows what changed
};

// The compact JSON text of a record: keys sorted, bad UTF-8 as U+FFFD.
std::string JsonLine(const Record& record);
// One record by itself, e.g. "3000.000 page <- gamepad-disconnected index=0";
// an "input-update" as its text. The writer shows input-updates as changes.
std::string ReadableLine(const Record& record);
