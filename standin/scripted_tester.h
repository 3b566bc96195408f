// A tester's hands for a program that a test cannot reach into, such as the
// check program run as a tester runs it: when GAMEINPUT_STANDIN_TESTER names
// a script, the stand-in loads the tester library beside it
// (libstandin-tester.so, standin-tester.dll; hostsim/tests/standin_tester.cpp)
// at its first GameInputInitialize and lets it play the script, one step of
// time at each Dispatch: paced by the module's polls, not by the clock. A
// test tool: only the stand-in reads the variable, never the module or the
// check program, and the library comes from the stand-in's own folder alone.
#pragma once

#include "fake_gameinput_control.h"

#include <cstdint>

namespace standin {

// At GameInputInitialize: starts the tester the first time, if one is named.
void StartScriptedTester(FakeGameInputControl& control);
// At every Dispatch, before the callbacks due run.
void ScriptedTesterDispatched();

}  // namespace standin

// What the tester library exports.
extern "C" {
// Plays `script` (a UTF-8 path) on `control` from its time 0; 0 when it can.
using StandInTesterStartFunction = int (*)(FakeGameInputControl* control, const char* script);
// The next Dispatch: the script's next tick.
using StandInTesterDispatchedFunction = void (*)();
}
