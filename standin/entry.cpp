// What the stand-in exports: the runtime's creation entry, in the variant
// the build asks for, and the control that scripts it.
#include "fake_gameinput_control.h"
#include "runtime.h"

FAKE_GAMEINPUT_API FakeGameInputControl* GetFakeGameInputControl() { return &standin::TheRuntime(); }

#if defined(FAKE_GAMEINPUT_WITHOUT_ENTRY)
// Stands in for an older runtime: the creation entry is there but not
// exported, only an entry for an earlier API version that the module cannot use.
#define FAKE_GAMEINPUT_ENTRY extern "C"
FAKE_GAMEINPUT_API GameInputResult GameInputCreate(void** /*object*/) {
    return static_cast<GameInputResult>(0x80004001);  // not implemented
}
#elif defined(_WIN32)
#define FAKE_GAMEINPUT_ENTRY extern "C" __declspec(dllexport)
#else
#define FAKE_GAMEINPUT_ENTRY extern "C" __attribute__((visibility("default")))
#endif
#if defined(FAKE_GAMEINPUT_WITH_HELPER)
// Stands in for a runtime with a DLL of its own beside it: which copy of that
// DLL was loaded decides how starting goes.
extern "C" __declspec(dllimport) std::int32_t RuntimeHelperResult();
#endif
FAKE_GAMEINPUT_ENTRY GameInputResult GameInputInitialize(const GameInputGuid* iid, void** object) {
#if defined(FAKE_GAMEINPUT_WITH_HELPER)
    if (const GameInputResult helper = RuntimeHelperResult(); helper < 0) {
        return helper;
    }
#endif
    return standin::TheRuntime().Initialize(iid, object);
}
