// The simulator's output: one record for everything the host sees, written
// as a JSON object a line or as a readable line. Records are JSON objects
// with "kind" ("host", "log", "page-sends", "message") and "t", the
// scenario time in milliseconds.
#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

using Record = nlohmann::json;

enum class OutputForm { Readable, Json };

class RecordWriter {
public:
    RecordWriter(std::ostream& out, OutputForm form) : out_(out), form_(form) {}

    void Write(const Record& record);
    void Flush() { out_.flush(); }

private:
    std::ostream& out_;
    OutputForm form_;
};

// The compact JSON text of a record: keys sorted, bad UTF-8 as U+FFFD.
std::string JsonLine(const Record& record);
// e.g. "  16.667 page <- input-update {"gamepads":[]}".
std::string ReadableLine(const Record& record);
