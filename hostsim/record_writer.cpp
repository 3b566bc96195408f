#include "record_writer.h"

#include "gameinput/page_messages.h"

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
        text.append(" ").append(Text(param["name"])).append("=").append(value.is_string() ? Dump(value) : NumberText(value));
    }
    return text;
}

// A motor's value; 0 when missing or not a number.
double MotorValue(const Record& record, const char* key) {
    const auto found = record.find(key);
    return found != record.end() && found->is_number() ? found->get<double>() : 0.0;
}

std::string Motor(const Record& record, const char* name, const char* key) {
    char text[32];
    std::snprintf(text, sizeof text, " %s %.2f", name, MotorValue(record, key));
    return text;
}

// "pad 0 rumble low 1.00 high 0.50", the triggers only when either moves.
std::string Rumble(const Record& record) {
    const auto index = record.find("index");
    std::string text = "pad " + (index != record.end() && index->is_number() ? NumberText(*index) : std::string("?")) +
                       " rumble" + Motor(record, "low", "low") + Motor(record, "high", "high");
    if (MotorValue(record, "leftTrigger") != 0.0 || MotorValue(record, "rightTrigger") != 0.0) {
        text += Motor(record, "left", "leftTrigger") + Motor(record, "right", "rightTrigger");
    }
    return text;
}

// "runtime C:\...\GameInputRedist.dll, file version 1.2.3.4"
std::string Runtime(const Record& record) {
    const auto path = record.find("path");
    const auto version = record.find("version");
    const auto standIn = record.find("standIn");
    std::string text = "runtime " + (path != record.end() ? Text(*path) : std::string("?"));
    if (standIn != record.end() && *standIn == true) return text + ", the project's GameInput stand-in";
    if (version != record.end() && version->is_string()) return text + ", file version " + version->get<std::string>();
    return text + ", without a version resource";
}

bool IsEvent(const Record& record) { return record["asyncId"] == -1.0; }

// The text of a received event's only parameter of this name and type.
const Record* EventParameter(const Record& record, const char* id, const char* name, const char* type) {
    if (record["kind"] != "message" || record["id"] != id || !IsEvent(record)) return nullptr;
    const Record& params = record["params"];
    if (!params.is_array() || params.size() != 1 || params[0]["name"] != name || params[0]["type"] != type) {
        return nullptr;
    }
    return &params[0]["value"];
}

std::string TimeText(double timeMs) {
    char time[32];
    std::snprintf(time, sizeof time, "%8.3f ", timeMs);
    return time;
}

std::string Time(const Record& record) { return TimeText(record["t"].get<double>()); }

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
    if (kind == "runtime") {
        return Runtime(record);
    }
    if (kind == "focus") {
        return "focus " + Text(record["state"]);
    }
    if (kind != "page-sends" && kind != "message") {
        // A kind this writer does not know: its name and the rest as JSON.
        Record rest = record;
        rest.erase("kind");
        rest.erase("t");
        return kind + " " + Dump(rest);
    }
    const std::string id = Text(record["id"]);
    if (kind == "page-sends") {
        const std::string params = record.contains("params") ? " " + Dump(record["params"]) : "";
        return "page -> " + id + params + (IsEvent(record) ? "" : " " + Async(record));
    }
    // A message the page receives. An input-update not of the known shape shows its text as is.
    if (const Record* data = EventParameter(record, IdOf(PageMessage::InputUpdate), kDataParameter, "String")) {
        return "page <- input-update " + Text(*data);
    }
    if (id.empty()) {
        return "page <- reply " + Async(record) + Parameters(record);
    }
    return "page <- " + id + (IsEvent(record) ? "" : " " + Async(record)) + Parameters(record);
}

}  // namespace

std::string JsonLine(const Record& record) { return Dump(record); }

std::string ReadableLine(const Record& record) { return Time(record) + Body(record); }

void RecordWriter::Write(const Record& record) {
    if (form_ == OutputForm::Json) {
        out_ << JsonLine(record) << '\n';
        return;
    }
    if (const Record* data = EventParameter(record, IdOf(PageMessage::InputUpdate), kDataParameter, "String")) {
        if (const auto lines = changes_.Lines(data->get<std::string>(), record["t"].get<double>())) {
            for (const TimedLine& line : *lines) out_ << TimeText(line.timeMs) << line.text << '\n';
            return;
        }
    }
    if (const Record* index = EventParameter(record, IdOf(PageMessage::GamepadDisconnected), kIndexParameter, "Number")) {
        changes_.Forget(index->get<double>());
    }
    out_ << ReadableLine(record) << '\n';
}
