// A DLL that a stand-in runtime imports and that is kept beside it. Its decoy,
// built from this file too, answers a failure: the stand-in's GameInputInitialize
// passes on the answer, so "init" tells which of the two the loader found.
#include <cstdint>

extern "C" __declspec(dllexport) std::int32_t RuntimeHelperResult() { return RUNTIME_HELPER_RESULT; }
