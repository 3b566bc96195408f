// A reading's values by the layout of its pad's kind: what a pad's current
// state and each of its input frames are made of.
#pragma once

#include "device_registry.h"
#include "pad_values.h"
#include "platform/gameinput_interface.h"
#include "report_form.h"

#include <string_view>

// As `form` shows the entry's pad. False when the kind's typed state call
// answered false (the reading holds no such state); *stateCall then names
// that call, for its line.
bool ReadPadValues(const DeviceEntry& entry, ReportForm form, IGameInputReading& reading, PadValues& values,
                   std::string_view* stateCall);
