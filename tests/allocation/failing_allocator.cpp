#include "failing_allocator.h"

#include "standin/counted_heap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if !defined(_WIN32)
#include <execinfo.h>
#include <link.h>

#include <cstring>
#endif

namespace allocation {
namespace {

// Plain data, constant-initialised: usable by allocations before main.
struct State {
    bool armed = false;
    std::size_t counted = 0;
    std::size_t bytes = 0;  // of the counted allocations
    std::size_t failAt = 0;
    Failure failure = Failure::None;
    bool failed = false;
    int notTheModule = 0;
};
State state;

#if defined(_WIN32)
// The GameInput stand-in is a DLL with its own C++ runtime: its allocations
// never reach this program's operator new.
bool FromTheStandIn() { return false; }
void PrepareStackWalk() {}
#else
// Natively the stand-in's library allocates through the program's operator
// new too (symbol interposition), so its allocations are told apart by the
// code nearest to the allocation: the stand-in's library, or this program
// (where the module's code is linked). The allocation functions and this
// file's gate sit in a section of their own, so that they are not taken for
// the module's.

struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool Holds(std::uintptr_t address) const { return address >= begin && address < end; }
};
Range standIn;
Range program;

int FindRanges(dl_phdr_info* info, std::size_t, void*) {
    const char* name = info->dlpi_name;
    const bool isProgram = name == nullptr || name[0] == '\0';
    const bool isStandIn = name != nullptr && std::strstr(name, "libGameInputRedist.so") != nullptr;
    if (!isProgram && !isStandIn) return 0;
    Range range{UINTPTR_MAX, 0};
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0) continue;
        const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        range.begin = std::min(range.begin, begin);
        range.end = std::max(range.end, static_cast<std::uintptr_t>(begin + header.p_memsz));
    }
    (isProgram ? program : standIn) = range;
    return 0;
}

void PrepareStackWalk() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    dl_iterate_phdr(FindRanges, nullptr);
    void* frames[4];
    backtrace(frames, 4);  // its first call loads the unwinder, which allocates
}

COUNTED_HEAP_CODE bool FromTheStandIn() {
    void* frames[64];
    const int count = backtrace(frames, 64);
    const auto ownBegin = reinterpret_cast<std::uintptr_t>(__start_counted_heap_text);
    const auto ownEnd = reinterpret_cast<std::uintptr_t>(__stop_counted_heap_text);
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (address >= ownBegin && address < ownEnd) continue;
        if (standIn.Holds(address)) return true;
        if (program.Holds(address)) return false;
        // The C++ runtime and the C library: look further out.
    }
    return false;
}
#endif

COUNTED_HEAP_CODE bool ShouldFail(std::size_t size) {
    if (!state.armed || state.notTheModule > 0 || FromTheStandIn()) return false;
    ++state.counted;
    state.bytes += size;
    const bool fails = (state.failure == Failure::Once && state.counted == state.failAt) ||
                       (state.failure == Failure::FromThenOn && state.counted >= state.failAt);
    state.failed = state.failed || fails;
    return fails;
}

}  // namespace

void Arm(std::size_t failAt, Failure failure) {
    PrepareStackWalk();
    counted_heap::SetGate(&ShouldFail);
    state.counted = 0;
    state.bytes = 0;
    state.failAt = failAt;
    state.failure = failure;
    state.failed = false;
    state.armed = true;
}

std::size_t Disarm() {
    state.armed = false;
    return state.counted;
}

bool Failed() { return state.failed; }

std::size_t CountedBytes() { return state.bytes; }

NotTheModule::NotTheModule() { ++state.notTheModule; }
NotTheModule::~NotTheModule() { --state.notTheModule; }

}  // namespace allocation
