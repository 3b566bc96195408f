#include "json_text.h"

static_assert(NLOHMANN_JSON_VERSION_MAJOR == 3 && NLOHMANN_JSON_VERSION_MINOR >= 11,
              "the text form is that of nlohmann-json 3.11 and later");

JsonString WriteJsonText(const JsonValue& document) {
    return document.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}
