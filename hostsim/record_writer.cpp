#include "record_writer.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Dump(const Record& value) { return value.dump(-1, ' ', false, Record::error_handler_t::replace); }

// Whole numbers without a fraction, others as JSON writes them.
std::string NumberText(const Record& value) {
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15) {
            return std::to_string(static_cast<long long>(number));
        }
    }
    return Dump(value);
}

std::string Text(const Record& value) { return value.is_string() ? value.get<std::string>() : Dump(value); }

std::string Async(const Record& record) { return "(async " + NumberText(record["asyncId"]) + ")"; }

std::string Parameters(const Record& record) {
    std::string text;
    for (const Record& param : record["params"]) {
        const Record& value = param["value"];
        text += " " + Text(param["name"]) + "=" + (value.is_string() ? Dump(value) : NumberText(value));
    }
    return text;
}

std::string Motor(const Record& record, const char* name, const char* key) {
    char text[32];
    std::snprintf(text, sizeof text, " %s %.2f", name, record[key].is_number() ? record[key].get<double>() : 0.0);
    return text;
}

// "pad 0 rumble low 1.00 high 0.50", the triggers only when either moves.
std::string Rumble(const Record& record) {
    const Record& index = record["index"];
    std::string text = "pad " + (index.is_number() ? NumberText(index) : std::string("?")) + " rumble" +
                       Motor(record, "low", "low") + Motor(record, "high", "high");
    if (record["leftTrigger"] != 0.0 || record["rightTrigger"] != 0.0) {
        text += Motor(record, "left", "leftTrigger") + Motor(record, "right", "rightTrigger");
    }
    return text;
}

bool IsEvent(const Record& record) { return record["asyncId"] == -1.0; }

std::string Body(const Record& record) {
    const std::string kind = Text(record["kind"]);
    if (kind == "host") {
        std::string text = "host " + Text(record["call"]);
        if (record.contains("value")) text += " " + NumberText(record["value"]);
        if (record.contains("name")) text += " " + Text(record["name"]);
        return text;
    }
    if (kind == "log") {
        const Record& level = record["level"];
        const std::string name = level == 0 ? "info" : level == 2 ? "error" : "level" + Dump(level);
        char padded[16];
        std::snprintf(padded, sizeof padded, "%-5s", name.c_str());
        return "log  " + std::string(padded) + " " + Text(record["text"]);
    }
    if (kind == "rumble") {
        return Rumble(record);
    }
    const std::string id = Text(record["id"]);
    if (kind == "page-sends") {
        const std::string params = record.contains("params") ? " " + Dump(record["params"]) : "";
        return "page -> " + id + params + (IsEvent(record) ? "" : " " + Async(record));
    }
    // A message the page receives. An input-update shows its report as is.
    const Record& params = record["params"];
    if (id == "input-update" && IsEvent(record) && params.size() == 1 && params[0]["name"] == "data" &&
        params[0]["value"].is_string()) {
        return "page <- input-update " + params[0]["value"].get<std::string>();
    }
    if (id.empty()) {
        return "page <- reply " + Async(record) + Parameters(record);
    }
    return "page <- " + id + (IsEvent(record) ? "" : " " + Async(record)) + Parameters(record);
}

}  // namespace

std::string JsonLine(const Record& record) { return Dump(record); }

std::string ReadableLine(const Record& record) {
    char time[32];
    std::snprintf(time, sizeof time, "%8.3f ", record["t"].get<double>());
    return time + Body(record);
}

void RecordWriter::Write(const Record& record) {
    out_ << (form_ == OutputForm::Json ? JsonLine(record) : ReadableLine(record)) << '\n';
}
