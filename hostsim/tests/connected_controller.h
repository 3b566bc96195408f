// A controller of the stand-in, of the given kinds, connected: its id's 32
// bytes all `fill`, so that its id text is that byte 32 times.
#pragma once

#include "standin/fake_gameinput_control.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

inline FakeDevice ConnectedController(FakeGameInputControl& gameInput, const char* label, std::uint8_t fill,
                                      const char* name, GameInputKind kinds) {
    std::uint8_t id[32];
    std::fill(std::begin(id), std::end(id), fill);
    const FakeDevice device = gameInput.AddDevice(label, id, name);
    gameInput.SetSupportedInput(device, kinds);
    gameInput.Connect(device);
    return device;
}
